/*
 * Sorts column kinds into text, number and date groups and finds a table's columns by name. The
 * quoting methods and column all rest on columnIndex, so they share its case-insensitive match.
 */
#include "TableDef.h"

#include "platform/db/DbConnection.h"

bool ColumnDef::isText() const
{
    // The default branch hides a newly added ColumnKind from compiler warnings; add it by hand to
    // one of the three groups.
    switch (kind) {
    case ColumnKind::Text:
    case ColumnKind::Digits:
    case ColumnKind::PanelText:
    case ColumnKind::DeviceId:
    case ColumnKind::Memo:
        return true;
    default:
        return false;
    }
}

bool ColumnDef::isNumber() const
{
    switch (kind) {
    case ColumnKind::Flag:
    case ColumnKind::Byte:
    case ColumnKind::Integer:
    case ColumnKind::Word:
    case ColumnKind::Long:
        return true;
    default:
        return false;
    }
}

bool ColumnDef::isDateTime() const
{
    return kind == ColumnKind::DateTime || kind == ColumnKind::Date || kind == ColumnKind::Time;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    names.reserve(columns.size());
    for (const ColumnDef &c : columns)
        names.append(c.name);
    return names;
}

int TableDef::columnIndex(const QString &columnName) const
{
    // If two names differ only in case, the first one wins.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(columnName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const ColumnDef *TableDef::column(const QString &columnName) const
{
    const int i = columnIndex(columnName);
    // The pointer leads into the columns list and is valid only while that list stays unchanged.
    return i < 0 ? nullptr : &columns.at(i);
}

QString TableDef::quotedColumn(const QString &name) const
{
    const ColumnDef *c = column(name);
    // With a catalog column AccountId, asking for ACCOUNTID gives "AccountId".
    return DbConnection::quoteIdentifier(c ? c->name : name);
}

QString TableDef::quotedColumns(const QStringList &names) const
{
    // Order and duplicates are kept; an empty list gives an empty string.
    QStringList parts;
    parts.reserve(names.size());
    for (const QString &name : names)
        parts.append(quotedColumn(name));
    return parts.join(QStringLiteral(", "));
}
