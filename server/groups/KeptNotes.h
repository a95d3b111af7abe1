#pragma once

#include "platform/db/DbConnection.h"

#include <QList>
#include <QMap>
#include <QString>

// The operators' Notes of an account's rows, read before an upload deletes
// them, by each row's natural key, so that the rows the panel reports again
// get their notes back.
class KeptNotes
{
public:
    // Reads Notes that are not null from the account's rows of the table.
    // False when the query fails.
    bool load(DbConnection &connection, const QString &table, const QStringList &keyColumns, quint32 accountId);
    // The notes of the row with these key values, or an empty text.
    QString find(const QList<int> &key) const { return m_notes.value(key); }
    int size() const { return int(m_notes.size()); }

private:
    QMap<QList<int>, QString> m_notes;
};
