#pragma once

#include "server/link/GroupTransfer.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Builds the queued statements of the data groups: identifiers spelled and
// quoted as the table catalog spells them, every value a bound parameter
// converted to its column's kind (a number for a text column becomes its
// decimal text, a time of day the 30 December 1899 date-time, a NULL a NULL
// of the column's type).
class SqlStatements
{
public:
    using Assignments = QList<QPair<QString, QVariant>>;

    static QueuedStatement deleteAccountRows(const QString &table, quint32 accountId);
    static QueuedStatement insert(const QString &table, const Assignments &values);
    // UPDATE table SET set... WHERE each of where equals its value.
    static QueuedStatement update(const QString &table, const Assignments &set, const Assignments &where);

    // The value as the column of the table stores it.
    static QVariant columnValue(const QString &table, const QString &column, const QVariant &value);
    // A time of day as the database layer keeps it.
    static QVariant timeOfDay(int hour, int minute);
};
