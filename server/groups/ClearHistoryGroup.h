#pragma once

#include "DataGroup.h"

// The one panel command: clear the panel's history (event) buffer.
class ClearHistoryGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &) override { return false; }
    bool BuildDownload(BatchList &) override { return false; }
    bool BuildCommands(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *, int) override { return true; }
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    QString GetCommandTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 0; }
};
