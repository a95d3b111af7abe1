#pragma once

#include "SqlStatements.h"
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
    bool load(
        DbConnection &connection, const QString &table, const QStringList &keyColumns, quint32 accountId);
    // The notes of the row with these key values, or an empty text.
    QString find(const QList<int> &key) const { return m_notes.value(key); }
    // Gives the new row of that key the notes its old row had; a row that
    // had none gets no Notes column, so the column keeps its default.
    void appendTo(SqlStatements::Assignments &row, const QList<int> &key) const;
    int size() const { return int(m_notes.size()); }

private:
    QMap<QList<int>, QString> m_notes;
};
