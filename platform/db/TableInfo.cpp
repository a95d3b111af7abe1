/*
 * Builds a TableInfo from the database's own catalog. TableInfo::read() is the entry: it looks in
 * the connection's cache, if there is one, then hands over to the SQLite or the PostgreSQL reader
 * and stores what that found. Both readers fill the same structure: columns in table order, each
 * with a value type, a declared length and an autonumber mark, and the key columns in key order.
 * They differ in how they learn the types: SQLite gives the free text of the declaration, matched
 * by fragments, while PostgreSQL gives fixed type names, compared whole or by their start.
 */
#include "TableInfo.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

int TableInfo::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TableInfo::autoNumberColumn() const
{
    for (const Column &column : columns) {
        if (column.autoNumber)
            return column.name;
    }
    return {};
}

QMetaType TableInfo::typeOfDeclared(const QString &declaredType)
{
    // The order of the tests matters, because they look for fragments anywhere in the text.
    // "BIGINT" also contains "INT", so the 64-bit names must be tried first. "VARCHAR(20)" becomes
    // a string through "CHAR", "TIMESTAMP" a date and time through "TIME", and a declaration that
    // matches nothing, or is empty, counts as a string.
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("BIGINT")) || type.contains(QLatin1String("INT8")))
        return QMetaType::fromType<qlonglong>();
    if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("BOOL")))
        return QMetaType::fromType<int>();
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return QMetaType::fromType<QString>();
    if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("BYTEA")))
        return QMetaType::fromType<QByteArray>();
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return QMetaType::fromType<QDateTime>();
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
        || type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("NUMERIC"))
        || type.contains(QLatin1String("DECIMAL")))
        return QMetaType::fromType<double>();
    return QMetaType::fromType<QString>();
}

int TableInfo::lengthOfDeclared(const QString &declaredType)
{
    // Letters and spaces may stand between "char" and the bracket, so "VARCHAR(4)" and "character
    // varying(4)" both give 4. "NUMERIC(10,2)" has no "char" and "TEXT" has no size, so both give
    // -1.
    static const QRegularExpression sized(
        QStringLiteral(R"(char[a-z ]*\(\s*(\d+)\s*\))"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sized.match(declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

namespace
{

QMetaType typeOfPostgres(const QString &dataType)
{
    // Expects the name without a length, such as "character varying". Timestamps are matched by
    // their start because the name goes on with "with time zone" or "without time zone". A plain
    // "time without time zone" does not match that and falls through to a string, as does "uuid".
    const QString type = dataType.toLower();
    if (type == QLatin1String("bigint"))
        return QMetaType::fromType<qlonglong>();
    if (type == QLatin1String("integer") || type == QLatin1String("smallint"))
        return QMetaType::fromType<int>();
    if (type == QLatin1String("boolean"))
        return QMetaType::fromType<bool>();
    if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date"))
        return QMetaType::fromType<QDateTime>();
    if (type == QLatin1String("bytea"))
        return QMetaType::fromType<QByteArray>();
    if (type == QLatin1String("real") || type == QLatin1String("double precision")
        || type == QLatin1String("numeric"))
        return QMetaType::fromType<double>();
    return QMetaType::fromType<QString>();
}

TableInfo readSqlite(DbConnection &connection, const QString &table)
{
    TableInfo info;
    // The table name cannot be bound in a PRAGMA; the table-valued form takes
    // it as a bound argument instead.
    QSqlQuery name = connection.exec(
        QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
        { table });
    if (!name.next())
        return info;
    // From here on the stored spelling is used, not the caller's: asking for "ORDERS" when the
    // table is "Orders" gives the name "Orders".
    info.name = name.value(0).toString();
    QSqlQuery columns = connection.exec(
        QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"), { info.name });
    QList<std::pair<int, QString>> keyParts;
    QString keyType;
    while (columns.next()) {
        TableInfo::Column column;
        column.name = columns.value(0).toString();
        const QString declared = columns.value(1).toString();
        column.type = TableInfo::typeOfDeclared(declared);
        column.maxLength = TableInfo::lengthOfDeclared(declared);
        const int pk = columns.value(2).toInt();
        // pk is the column's place in the key, counted from 1, and 0 outside it. Columns come in
        // table order, so the places are kept for sorting: with columns a, b and PRIMARY KEY (b,
        // a) the pairs are (2, a), (1, b), and the key comes out as b, a.
        if (pk > 0) {
            keyParts.append({ pk, column.name });
            // Holds the type of the last key column met, which is enough because it is used only
            // when the key has a single column.
            keyType = declared;
        }
        info.columns.append(column);
    }
    std::sort(keyParts.begin(), keyParts.end());
    for (const auto &part : keyParts)
        info.primaryKey.append(part.second);
    // Only a sole key column declared exactly INTEGER is the row id, which
    // SQLite numbers by itself.
    if (info.primaryKey.size() == 1
        && keyType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        info.columns[info.indexOf(info.primaryKey.first())].autoNumber = true;
    return info;
}

// One query of the system catalog, rather than three of the information
// schema (whose views cost several milliseconds each): the table (the one
// spelled exactly so first, then any other spelling), its columns in order,
// each one's position in the primary key and whether the database numbers it.
TableInfo readPostgres(DbConnection &connection, const QString &table)
{
    TableInfo info;
    // The type is fetched twice: without its modifier for the value type ("character varying") and
    // with it for the length ("character varying(4)"). The table name is bound twice, once to
    // match in any case and once to sort the exact spelling first.
    QSqlQuery columns = connection.exec(
        QStringLiteral(
            "SELECT c.relname, a.attname, format_type(a.atttypid, NULL), "
            "coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false) OR a.attidentity <> '', "
            "array_position(i.indkey::int2[], a.attnum), format_type(a.atttypid, a.atttypmod) "
            "FROM pg_class c "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
            "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE c.relnamespace = current_schema()::regnamespace "
            "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND lower(c.relname) = lower(?) "
            "ORDER BY (c.relname = ?) DESC, c.relname, a.attnum"),
        { table, table });
    QList<std::pair<int, QString>> keyParts;
    while (columns.next()) {
        const QString name = columns.value(0).toString();
        // The rows of several tables may follow one another here, since "Orders" and "orders" can
        // both exist. The first row fixes the table; asking for "orders" sorts that one first, and
        // the loop ends at the first row of "Orders". Without the break the columns of both would
        // be mixed.
        if (info.name.isEmpty())
            info.name = name;
        else if (name != info.name)
            break; // another spelling of the name
        TableInfo::Column column;
        column.name = columns.value(1).toString();
        column.type = typeOfPostgres(columns.value(2).toString());
        column.autoNumber = columns.value(3).toBool();
        column.maxLength = TableInfo::lengthOfDeclared(columns.value(5).toString());
        // Null marks a column outside the primary key, so the test is for null and not for a
        // particular number; the positions serve only to sort.
        if (!columns.value(4).isNull())
            keyParts.append({ columns.value(4).toInt(), column.name });
        info.columns.append(column);
    }
    std::sort(keyParts.begin(), keyParts.end());
    for (const auto &part : std::as_const(keyParts))
        info.primaryKey.append(part.second);
    return info;
}

} // namespace

TableInfo TableInfo::read(DbConnection &connection, const QString &table)
{
    if (table.isEmpty())
        return {};
    const bool sqlite = connection.dialect() == Dialect::SQLite;
    TableInfoCache *cache = connection.tableInfoCache();
    // The version is read before the catalog. If another connection changes the schema between the
    // two, the entry is kept under the older version and the next call drops it.
    if (cache && sqlite) {
        // Another connection may have changed the schema since.
        const qint64 version = connection.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
        if (version != cache->schemaVersion) {
            cache->clear();
            // Must follow clear(), which sets the version back to -1.
            cache->schemaVersion = version;
        }
    }
    if (cache) {
        // The key is the name as the caller spelled it, so "Orders" and "orders" are read and kept
        // separately.
        const auto it = cache->tables.constFind(table);
        if (it != cache->tables.constEnd())
            return it.value();
    }
    TableInfo info = sqlite ? readSqlite(connection, table) : readPostgres(connection, table);
    // A table that does not exist yet is asked for again: it may be created.
    if (cache && info.exists())
        cache->tables.insert(table, info);
    return info;
}
