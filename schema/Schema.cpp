/*
 * Creates the tables and first rows of a new database. createDatabase opens a transaction, runs
 * the catalog's DDL through createTables, then lets seed fill the tables. seed needs every table
 * in place, and its own rows go through insertRow before FactoryDefaults adds the reference
 * accounts. createTables and seed open no transaction themselves, so a caller that runs them
 * separately, as the PostgreSQL path of korvel-newdb does, must hold one around both. Database
 * errors are not caught here; they reach the caller.
 */
#include "Schema.h"

#include "FactoryDefaults.h"
#include "TableCatalog.h"
#include "platform/crypto/PasswordHash.h"

#include <QSettings>
#include <utility>

namespace
{

using Values = QList<std::pair<QString, QVariant>>;

// Flag columns are small integers in which any non-zero value reads as true, so false is written
// as 0.
constexpr int No = 0;

// The panel types a database keeps job defaults for.
constexpr int PanelTypes[] = { 13, 15, 16, 17, 21, 22, 23, 24, 25 };

// Identifiers cannot be bound as parameters, so they are quoted into the statement, while the
// values are bound. Two pairs for columns a and b give INSERT INTO "t" ("a", "b") VALUES (?, ?).
// The list must hold at least one pair, and columns left out are filled by the database.
void insertRow(DbConnection &connection, const QString &table, const Values &values)
{
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (const auto &[column, value] : values) {
        columns.append(column);
        marks.append(QStringLiteral("?"));
        params.append(value);
    }
    // One arg call with three strings replaces all the markers in a single pass, so a percent sign
    // inside a name is not taken for a marker.
    connection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(TableCatalog::quoted(table), TableCatalog::quotedList(columns),
                            marks.join(QStringLiteral(", "))),
        params);
}

// A new job uploads every group from the panel it dials, once; the stop time
// lies a day after the start. The programmable groups are never transferred.
Values jobDefaults(int panelType)
{
    Values row {
        { QStringLiteral("PanelType"), panelType },
        { QStringLiteral("ConnectionType"), 1 },
        { QStringLiteral("LoadType"), 0 },
        { QStringLiteral("PermaJobLoadType"), 0 },
        { QStringLiteral("AllowEarlyCallin"), No },
        { QStringLiteral("ClearEventBuffer"), No },
        { QStringLiteral("StopTimeUnits"), 1 },
        { QStringLiteral("DaysTilStop"), 1 },
    };
    // The result is used without a null check, so the catalog must hold a table of this name.
    const TableDef *table = TableCatalog::table(QStringLiteral("tblJobDefaults"));
    // The group columns come from the catalog, so a new column ending in TransferMode gets its 0
    // without a change here. The match is case-sensitive.
    for (const ColumnDef &column : table->columns) {
        if (column.name.endsWith(QLatin1String("TransferMode")))
            row.append({ column.name, column.name == QLatin1String("ProgramGroupTransferMode") ? 2 : 0 });
    }
    return row;
}

} // namespace

namespace Schema
{

QString defaultPassword()
{
    // The setting is read on each call; the shipped value applies only when the key is absent.
    return QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"))
        .value(QStringLiteral("DefaultPassword"), QStringLiteral("tulipmaw"))
        .toString();
}

QString firstExistingTable(DbConnection &connection)
{
    // The query carries one placeholder per catalog table, and the sort makes the reported name
    // the same on every run.
    const QStringList names = TableCatalog::tableNames();
    QStringList marks;
    QVariantList params;
    for (const QString &name : names) {
        marks.append(QStringLiteral("?"));
        params.append(name);
    }
    // PostgreSQL: only the schema that unqualified CREATE TABLE writes into;
    // a table of the same name elsewhere is another application's.
    const QString sql = connection.dialect() == Dialect::SQLite
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN (%1) ORDER BY name")
        : QStringLiteral("SELECT table_name FROM information_schema.tables "
                         "WHERE table_schema = current_schema() AND table_name IN (%1) ORDER BY table_name");
    // A QVariant without a value converts to an empty string, which callers read as no table
    // found.
    return connection.scalar(sql.arg(marks.join(QStringLiteral(", "))), params).toString();
}

void createTables(DbConnection &connection)
{
    // The statements run in the order given, because tblCustomer must exist before the tables that
    // refer to it.
    for (const QString &statement : TableCatalog::ddl(connection.dialect()))
        connection.exec(statement);
}

void seed(DbConnection &connection, const SeedOptions &options)
{
    insertRow(connection, QStringLiteral("tblVersion"),
        { { QStringLiteral("Downloader Version"), DownloaderVersion } });

    for (int panelType : PanelTypes)
        insertRow(connection, QStringLiteral("tblJobDefaults"), jobDefaults(panelType));

    // Calls without a job are refused and a panel's contrary load request
    // aborts the call until an administrator decides otherwise.
    insertRow(connection, QStringLiteral("tblLoadingSysDefaults"),
        { { QStringLiteral("ServerId"), 1 }, { QStringLiteral("DefaultLoadType"), 0 },
            { QStringLiteral("LoadConfictPreference"), 0 },
            { QStringLiteral("AllowAutoAccountCreation"), No } });

    // The plain password goes no further than this function; the row holds its hash.
    const QString password = options.adminPassword.isEmpty() ? defaultPassword() : options.adminPassword;
    insertRow(connection, QStringLiteral("tblOperator"),
        { { QStringLiteral("LoginName"), options.adminLoginName },
            { QStringLiteral("Password"), PasswordHash::hashPassword(password) },
            { QStringLiteral("UserName"), QStringLiteral("Administrator") },
            { QStringLiteral("Authority"), AdministratorAuthority } });

    FactoryDefaults::seed(connection);
}

void createDatabase(DbConnection &connection, const SeedOptions &options)
{
    // Both SQLite and PostgreSQL allow CREATE TABLE inside a transaction, so opening it first
    // covers the tables as well as the rows. The commit is reached only when both steps succeed.
    DbTransaction transaction(connection);
    createTables(connection);
    seed(connection, options);
    transaction.commit();
}

} // namespace Schema
