#pragma once

#include "platform/db/RecordSet.h"

#include <QString>

// The account manager's filter over its loaded rows: accounts whose folder
// and whose number begin with the typed texts, and with "Scheduled" only
// those that have a job. The typed texts are matched literally, without
// regard to letter case: no character acts as a quote or a wildcard.
struct AccountFilter {
    QString folderPrefix;
    QString accountNumberPrefix;
    bool scheduledOnly = false;

    bool isEmpty() const { return folderPrefix.isEmpty() && accountNumberPrefix.isEmpty() && !scheduledOnly; }
    bool matches(const RecordSet::Row &row) const;
    // The filter for rows of this record set (its columns found once); no
    // predicate (every row) when the filter is empty.
    RecordSet::Predicate predicate(const RecordSet &rows) const;
};
