/*
 * Turns a table name and column/value pairs into statement text plus a list of bound values in the
 * order of its question marks. insert and update send each value through columnValue, which looks
 * up the column's kind in the catalog, so that what is bound fits the column. A table the catalog
 * lacks is still quoted, under the name it was given.
 */
#include "SqlStatements.h"

#include "schema/TableCatalog.h"

#include <QDateTime>

namespace
{
// An unknown table yields one shared empty definition, so callers can use the reference without a
// null test.
const TableDef &tableDef(const QString &table)
{
    static const TableDef none;
    const TableDef *def = TableCatalog::table(table);
    return def ? *def : none;
}

QString quotedTable(const QString &table)
{
    const TableDef &def = tableDef(table);
    return TableCatalog::quoted(def.isValid() ? def.name : table);
}

// A NULL is bound with a type too; a column the catalog does not know gets int.
QMetaType nullTypeOf(const ColumnDef *column)
{
    if (!column)
        return QMetaType::fromType<int>();
    if (column->isText())
        return QMetaType::fromType<QString>();
    if (column->isDateTime())
        return QMetaType::fromType<QDateTime>();
    return QMetaType::fromType<int>();
}
} // namespace

// An hour or minute out of range, such as 24:00, gives a null of date-time type.
QVariant SqlStatements::timeOfDay(int hour, int minute)
{
    const QTime time(hour, minute);
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QDateTime>());
    return QDateTime(QDate(1899, 12, 30), time);
}

// The null test comes first, because toString() would turn a null into an empty text. The number 7
// for a text column becomes the text 7, and a QTime of 08:30 for a date-time column becomes
// 1899-12-30 08:30.
QVariant SqlStatements::columnValue(const QString &table, const QString &column, const QVariant &value)
{
    const ColumnDef *def = tableDef(table).column(column);
    if (value.isNull() || !value.isValid())
        return QVariant(nullTypeOf(def));
    if (!def)
        return value;
    if (def->isText() && value.typeId() != QMetaType::QString)
        return value.toString();
    if (def->isDateTime() && value.typeId() == QMetaType::QTime) {
        const QTime t = value.toTime();
        return timeOfDay(t.hour(), t.minute());
    }
    return value;
}

QueuedStatement SqlStatements::deleteAccountRows(const QString &table, quint32 accountId)
{
    return { QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                 .arg(quotedTable(table), tableDef(table).quotedColumn(QStringLiteral("AccountId"))),
        { QVariant(qint64(accountId)) } };
}

QueuedStatement SqlStatements::insert(const QString &table, const Assignments &values)
{
    const TableDef &def = tableDef(table);
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (const auto &pair : values) {
        names << def.quotedColumn(pair.first);
        marks << QStringLiteral("?");
        bound << columnValue(table, pair.first, pair.second);
    }
    return { QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(quotedTable(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        bound };
}

QueuedStatement SqlStatements::update(const QString &table, const Assignments &set, const Assignments &where)
{
    const TableDef &def = tableDef(table);
    QStringList sets;
    QStringList conditions;
    QVariantList bound;
    for (const auto &pair : set) {
        sets << def.quotedColumn(pair.first) + QStringLiteral(" = ?");
        bound << columnValue(table, pair.first, pair.second);
    }
    // The conditions are bound after the assignments because their question marks come later in
    // the statement.
    for (const auto &pair : where) {
        conditions << def.quotedColumn(pair.first) + QStringLiteral(" = ?");
        bound << columnValue(table, pair.first, pair.second);
    }
    return { QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                 .arg(quotedTable(table), sets.join(QStringLiteral(", ")),
                     conditions.join(QStringLiteral(" AND "))),
        bound };
}
