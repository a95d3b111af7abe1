#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The eight programmable authority levels of every partition
// (tblAuthorityLevels): what access codes of each level may do. A download
// needs every level of every partition. Notes survive an upload.
class ProgAuthorityGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 8; }

private:
    KeptNotes m_notes;
};
