#pragma once

#include "DataGroup.h"

// The physical output mapping of each partition's three fixed outputs
// (interior, exterior, strobe) in tblFixedOutputs: five bytes the server
// copies without reading them.
class FixedOutputGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 11; }
};
