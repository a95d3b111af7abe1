#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The account's tblPartition rows, one per partition of the panel: the
// partition items (item block = partition number), the latch-key time
// (group 20), the chime (group 26), the partition text (text type 4) and the
// static text (text type 5). Notes are the operators' and survive an upload.
class PartitionGroup : public DataGroup
{
public:
    PartitionGroup();

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

private:
    KeptNotes m_notes;
};
