#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The programmable output statements (tblOutputStatement) and their eight
// conditions each (tblOutputConditions): operator, response with its delayed
// and toggle flags, the conditions and the physical output mapping. Notes of
// statements and conditions survive an upload.
class OutputGroup : public DataGroup
{
public:
    static constexpr int kConditions = 8;
    static constexpr int kRecordLength = 71;

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 77; }

private:
    KeptNotes m_statementNotes;
    KeptNotes m_conditionNotes;
};
