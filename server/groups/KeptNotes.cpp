/*
 * One query fills a map from integer key lists to note texts, and lookups afterwards need no
 * database. load() empties the map first, so one object holds the notes of one table and account
 * at a time. The values passed to appendTo() must stand in the order of load()'s keyColumns, or
 * the lookup finds nothing and the new row gets no notes.
 */
#include "KeptNotes.h"

#include "GroupsLogging.h"
#include "schema/TableCatalog.h"

#include <QSqlQuery>

bool KeptNotes::load(
    DbConnection &connection, const QString &table, const QStringList &keyColumns, quint32 accountId)
{
    m_notes.clear();
    const TableDef *def = TableCatalog::table(table);
    if (!def || !connection.isOpen())
        return false;
    try {
        const QString notes = def->quotedColumn(QStringLiteral("Notes"));
        QSqlQuery query
            = connection.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %2 IS NOT NULL")
                                  .arg(def->quotedColumns(keyColumns), notes, TableCatalog::quoted(def->name),
                                      def->quotedColumn(QStringLiteral("AccountId"))),
                { QVariant(qint64(accountId)) });
        while (query.next()) {
            QList<int> key;
            for (int i = 0; i < keyColumns.size(); ++i)
                key.append(query.value(i).toInt());
            // The select list puts the key columns first, so the notes follow at index
            // keyColumns.size().
            m_notes.insert(key, query.value(int(keyColumns.size())).toString());
        }
    } catch (const DbError &error) {
        qCWarning(lcGroups) << "notes of" << table << "could not be read:" << error.text();
        return false;
    }
    return true;
}

void KeptNotes::appendTo(SqlStatements::Assignments &row, const QList<int> &key) const
{
    const QString notes = find(key);
    if (!notes.isEmpty())
        row.append({ QStringLiteral("Notes"), notes });
}
