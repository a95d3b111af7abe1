#pragma once

#include "DataGroup.h"

// The bus-module texts (tblBusModuleText): each entry names a bus device by
// its 24-bit id and holds the text the panel shows for it. Transferred with
// the accessory modules.
class BusModuleTextGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 24; }
};
