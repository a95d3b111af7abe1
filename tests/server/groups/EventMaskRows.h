/*
 * Fills the event mask table of one account with a complete, ordered set of rows for tests that
 * download it. The old rows are deleted, one INSERT statement is built from the catalog's columns,
 * and a lambda runs it once per event inside a transaction. A running row number shapes the flags
 * and notes, so neighbouring rows differ.
 */
#pragma once

#include "platform/db/DbConnection.h"
#include "schema/TableCatalog.h"
#include "tools/panelsim/SimRecordGroup.h"

// The event masks of an account as a download needs them.
namespace EventMaskRows
{
// Replaces the account's event masks with exactly the rows of the panel
// layout of revision 1.6 (a download needs every event, in order), flags
// and Notes varying from row to row.
inline void layOut(DbConnection &db, qint32 accountId, int partitions)
{
    const auto q = [](const QString &name) { return TableCatalog::quoted(name); };
    const TableDef *def = TableCatalog::table(QStringLiteral("tblEventReportingMask"));
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(def->name), q(QStringLiteral("AccountId"))),
        { accountId });
    // One placeholder per catalog column; the lambda below has to append its values in that same
    // column order.
    QStringList marks;
    for (qsizetype i = 0; i < def->columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(q(def->name), TableCatalog::quotedList(def->columnNames()),
                                marks.join(QStringLiteral(", ")));
    // Indexed by general type, so the list must reach index 19 for the loops below.
    const QList<int> counts = SimRecordGroup::eventTypeCounts(6);
    int row = 0;
    const auto insert = [&](int p, int g, int s) {
        // Counted before use, so the first row is 1 and rows 3, 6, 9 and so on get a note, the
        // others NULL.
        ++row;
        QVariantList values;
        // Columns not named here get -1 or 0, picked by the low bit of a mix of row number and
        // column index, so a new column that is no flag needs its own branch.
        for (const ColumnDef &c : def->columns) {
            if (c.name == QLatin1String("AccountId"))
                values << accountId;
            else if (c.name == QLatin1String("PartitionNumber"))
                values << p;
            else if (c.name == QLatin1String("GeneralType"))
                values << g;
            else if (c.name == QLatin1String("SpecificType"))
                values << s;
            else if (c.name == QLatin1String("Notes"))
                values << (row % 3 ? QVariant(QMetaType::fromType<QString>())
                                   : QVariant(QStringLiteral("mask %1, it's noted").arg(row)));
            else
                values << ((SimRecordGroup::mix(quint32(row * 97 + int(def->columnIndex(c.name)))) & 1) ? -1
                                                                                                        : 0);
        }
        db.exec(sql, values);
    };
    DbTransaction transaction(db);
    // General types 15 to 19 are written once, under partition 0, and come first.
    for (int g = 15; g <= 19; ++g)
        for (int s = 0; s < counts.at(g); ++s)
            insert(0, g, s);
    // Types 1 to 14 repeat for each partition: with 2 partitions, all of partition 1 precedes
    // partition 2. With 0 partitions only the rows above are written.
    for (int p = 1; p <= partitions; ++p)
        for (int g = 1; g <= 14; ++g)
            for (int s = 0; s < counts.at(g); ++s)
                insert(p, g, s);
    transaction.commit();
}
} // namespace EventMaskRows
