/*
 * Makes and removes the database a test works on, a SQLite file or a PostgreSQL database as the
 * environment says. The constructor writes the UDL file, parses the same connection string into
 * m_info, opens m_connection and creates the schema if asked; openConnection() later opens more
 * connections from m_info. For PostgreSQL a separate maintenance connection sends CREATE and DROP
 * DATABASE, and a non-empty m_maintenanceName tells drop() that it has this work to do.
 */
#include "TestDatabase.h"

#include "TestHome.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace
{

// Part of the database name: the process ID keeps test programs running at once apart, this
// counter the databases within one process, and a random number a leftover of an earlier process
// with the same ID.
std::atomic<int> databaseCounter { 0 };

QString pgHost()
{
    return qEnvironmentVariable("KORVEL_TEST_PG_HOST");
}

int pgPort()
{
    // An unset variable or one that is no number gives 5432, which is why unavailableReason() asks
    // only for host and user.
    bool ok = false;
    const int port = qEnvironmentVariable("KORVEL_TEST_PG_PORT").toInt(&ok);
    return ok ? port : 5432;
}

QString pgUser()
{
    return qEnvironmentVariable("KORVEL_TEST_PG_USER");
}

// Runs one statement on the maintenance database "postgres".
void maintenance(const QString &connectionName, const QString &sql)
{
    // The false keeps database() from opening the connection by itself, so a failure shows up in
    // the open() below and becomes a DbError. The DROP finds the connection still open from the
    // CREATE.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() && !db.open())
        throw DbError(DbErrorClass::Other,
            QStringLiteral("Cannot reach the PostgreSQL test cluster: ") + db.lastError().text());
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbConnection::classify(Dialect::PostgreSQL, query.lastError(), sql);
}

} // namespace

DbConnection TestDatabase::openSqliteFile(const QString &path)
{
    ConnectionInfo info;
    info.dialect = Dialect::SQLite;
    info.databasePath = path;
    QFile::remove(path);
    return DbConnection::open(info);
}

Dialect TestDatabase::testDialect()
{
    // Upper and lower case do not matter; an unset or unknown value means SQLite.
    const QString dialect = qEnvironmentVariable("KORVEL_TEST_DIALECT").toLower();
    return dialect == QLatin1String("postgres") || dialect == QLatin1String("postgresql")
        ? Dialect::PostgreSQL
        : Dialect::SQLite;
}

QString TestDatabase::unavailableReason()
{
    if (testDialect() == Dialect::SQLite)
        return {};
    if (pgHost().isEmpty() || pgUser().isEmpty())
        return QStringLiteral("PostgreSQL test cluster not configured "
                              "(KORVEL_TEST_PG_HOST, KORVEL_TEST_PG_PORT, KORVEL_TEST_PG_USER)");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed");
    return {};
}

bool TestDatabase::postgresRequired()
{
    return qEnvironmentVariable("KORVEL_REQUIRE_PG") == QLatin1String("1");
}

TestDatabase::TestDatabase(const TestHome &home, Content content)
{
    m_udlPath = home.filePath(QStringLiteral("panels.udl"));
    QString connectionString;
    if (testDialect() == Dialect::SQLite) {
        connectionString = QStringLiteral("Provider=SQLite;Data Source=panels.db");
    } else {
        if (!unavailableReason().isEmpty())
            throw DbError(DbErrorClass::Other, unavailableReason());
        // Lower-case letters and digits only: the name needs no quoting rules
        // beyond the double quotes it always gets.
        const QString name = QStringLiteral("korvel_test_%1_%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++databaseCounter)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_maintenanceName = QStringLiteral("korvel-test-maintenance-") + name;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_maintenanceName);
        db.setHostName(pgHost());
        db.setPort(pgPort());
        db.setUserName(pgUser());
        db.setDatabaseName(QStringLiteral("postgres"));
        // parse() fills m_info only later, but the CREATE below needs the name now, and so does
        // drop() if a step before parse() throws.
        m_info.database = name;
        connectionString = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                               .arg(pgHost())
                               .arg(pgPort())
                               .arg(name, pgUser());
    }
    // A constructor that throws gets no destructor call, so the catch block has to clean up. The
    // database must exist before DbConnection::open() can reach it.
    try {
        if (!m_maintenanceName.isEmpty())
            maintenance(m_maintenanceName,
                QStringLiteral("CREATE DATABASE ") + DbConnection::quoteIdentifier(m_info.database));
        writeUdlFile(m_udlPath, connectionString);
        m_info = ConnectionInfo::parse(connectionString, home.path());
        m_connection = DbConnection::open(m_info);
        if (content == Content::Schema)
            Schema::createDatabase(m_connection);
    } catch (...) {
        drop();
        throw;
    }
}

TestDatabase::~TestDatabase()
{
    drop();
}

void TestDatabase::drop()
{
    m_connection.close();
    // SQLite ends here: its file goes with the TestHome's folder. A second call ends here too,
    // since the name is cleared below.
    if (m_maintenanceName.isEmpty())
        return;
    // The destructor comes through here, so a DbError becomes a warning instead of leaving it. IF
    // EXISTS covers a CREATE that failed.
    try {
        // FORCE: a connection that a failed test left open must not keep the
        // database alive.
        maintenance(m_maintenanceName,
            QStringLiteral("DROP DATABASE IF EXISTS ") + DbConnection::quoteIdentifier(m_info.database)
                + QStringLiteral(" WITH (FORCE)"));
    } catch (const DbError &error) {
        qWarning(
            "Cannot drop the test database %s: %s", qPrintable(m_info.database), qPrintable(error.text()));
    }
    {
        // The block ends this handle before removeDatabase(), which complains about a connection
        // still in use when a copy of it is alive.
        QSqlDatabase db = QSqlDatabase::database(m_maintenanceName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_maintenanceName);
    m_maintenanceName.clear();
}

DbConnection TestDatabase::openConnection(DbConnection::OpenOptions options) const
{
    return DbConnection::open(m_info, options);
}
