/*
 * Merges two ascending sequences in one forward pass, comparing keys as integer lists; keys must
 * be asked for in ascending order because the cursor never goes back.
 */
#include "KeyWalk.h"

#include "RowValues.h"
#include "platform/db/RecordSet.h"

KeyWalk::KeyWalk(RecordSet &rows, const QStringList &keyColumns)
    : m_rows(rows)
    , m_columns(keyColumns)
{
}

QList<int> KeyWalk::rowKey() const
{
    QList<int> key;
    for (const QString &column : m_columns)
        key.append(RowValues::number(m_rows, column));
    return key;
}

bool KeyWalk::seek(const QList<int> &key)
{
    while (!m_rows.isEOF()) {
        const QList<int> row = rowKey();
        if (row == key)
            return true;
        // The row stays under the cursor, ready for a later, larger key.
        if (key < row)
            return false;
        m_rows.moveNext();
    }
    return false;
}

void KeyWalk::next()
{
    if (!m_rows.isEOF())
        m_rows.moveNext();
}
