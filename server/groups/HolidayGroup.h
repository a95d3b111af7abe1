#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The holiday lists of every partition (tblHoliday): a month and a day per
// holiday. Notes are the operators' and survive an upload.
class HolidayGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 9; }

private:
    KeptNotes m_notes;
};
