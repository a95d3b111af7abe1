#pragma once

#include <QList>
#include <QStringList>

class RecordSet;

// Walks an account's rows, sorted by their key columns, alongside the
// panel's slots in the same order: rows whose key no slot has (a number
// above the panel's count, a stray row) are passed over and never hold back
// the rows after them.
class KeyWalk
{
public:
    KeyWalk(RecordSet &rows, const QStringList &keyColumns);

    // Moves past the rows that sort before the key; true when the row then
    // under the cursor has this key.
    bool seek(const QList<int> &key);
    // The row found by seek() was used: go on to the next one.
    void next();

private:
    QList<int> rowKey() const;

    RecordSet &m_rows;
    QStringList m_columns;
};
