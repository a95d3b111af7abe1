#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The schedules of every partition (tblSchedule): weekdays, on and off time,
// duration, schedule kinds, arming type and open/close flag. Notes survive
// an upload.
class ScheduleGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 6 + recordLength(); }

protected:
    // Data bytes of a programmed schedule.
    virtual int recordLength() const { return 9; }

private:
    KeptNotes m_notes;
};
