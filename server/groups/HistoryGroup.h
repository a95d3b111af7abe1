#pragma once

#include "DataGroup.h"

// The panel's history (event) buffer, uploaded into tblHistoryBuffer (upload
// only). The panel keeps its events in a ring starting at the history
// pointer; the group reads it one body at a time and stops at the first
// empty slot.
class HistoryGroup : public DataGroup
{
public:
    static constexpr int kRecordLength = 16;

    HistoryGroup();

    bool BuildUploadRequests(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    int ReplyLength(uint8_t, uint16_t) const override { return 22; }

    // The date of an event's year (two digits), month and day: years 0 to 29
    // are 2000 to 2029, 30 to 99 are 1930 to 1999. Invalid when the bytes
    // name no real date (31 February).
    static QDate eventDate(int year, int month, int day);

private:
    BatchList m_batches;
    bool m_firstCall = true;
    // Cleared for good by the first empty slot: the records after it, in
    // this slice or any later one, are no events.
    bool m_more = true;
};
