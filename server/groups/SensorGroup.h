#pragma once

#include "DataGroup.h"

// The panel's zones (tblSensor): per zone its programming record (group 1)
// and its zone text (text type 1).
class SensorGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

protected:
    // Data bytes of a zone record in this layout.
    virtual int recordLength() const { return 15; }

private:
    // Whether the last zone record of the upload was stored; its text
    // follows it, possibly in the next slice.
    bool m_zoneStored = false;
};
