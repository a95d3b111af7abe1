#pragma once

#include <QString>

// The readable columns of a history-buffer event, composed from the stored
// numbers of its row. The history page and the history report show the same
// words.
class HistoryText
{
public:
    // The numbers of one history event as stored. 65535 in the source or the
    // user number means the event has none.
    struct Event {
        int generalType = 0;
        int specificType = 0;
        qint64 sensorOrUnitNumber = NoNumber;
        qint64 userId = NoNumber;
        qint64 misc = 0;
        int statusFlags = 0;
    };
    static constexpr qint64 NoNumber = 65535;
    static constexpr int SystemPartition = 255;

    // "System" for the system's events; otherwise the partition counted from 1
    // (the panel counts from 0).
    static QString partitionText(int partitionNumber);

    // Where the event came from, by bits 6 and 7 of the status flags: "Unit #n ",
    // "Phone " (the number is not shown), "Zone #n " or nothing; nothing when
    // there is no source.
    static QString sourceText(int statusFlags, qint64 sensorOrUnitNumber);
    // "User n", or nothing when there is no user.
    static QString userText(qint64 userId);

    // The event's text line: a schedule number, an arming-level change, a zone
    // test's signal strength or an output number for the events that carry
    // one; otherwise the source followed by the user.
    static QString eventText(const Event &event);
};
