#pragma once

#include "DataGroup.h"

// The panel's four buddy transmitters, uploaded into tblBuddy (upload only).
class BuddyGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &) override { return false; }
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 28; }
};
