#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// How each partition reports each alarm specific type (tblEventAlarmPriority):
// priority, reporting delay and whether the report can be aborted. A
// download needs the complete table, 39 rows per partition in key order.
class AlarmPriorityGroup : public DataGroup
{
public:
    static constexpr int kSpecificTypes = 39;

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 8; }

private:
    KeptNotes m_notes;
};
