#pragma once

#include "platform/db/RecordSet.h"

#include <QDate>
#include <QString>

// The log viewer's filter: a calendar day with "Before" or "After", and
// optional prefixes of the account number and the description. The typed
// texts are matched literally (no character is a quote or a wildcard),
// without regard to letter case.
struct LogFilter {
    enum class DateSide { Before, After };

    QDate date;
    DateSide side = DateSide::After;
    QString accountPrefix;
    QString descriptionPrefix;

    // "After" keeps the events from the start of the day on; "Before" those
    // up to the end of the previous day.
    bool matches(const RecordSet::Row &row) const;
    RecordSet::Predicate predicate() const;
};
