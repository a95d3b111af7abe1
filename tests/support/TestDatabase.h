#pragma once

#include "platform/db/DbConnection.h"

#include <QString>

class TestHome;

// A fresh database for one test, of the dialect named by KORVEL_TEST_DIALECT
// ("sqlite", the default, or "postgres"), with panels.udl naming it in the
// test's program folder.
//
// SQLite: panels.db in the TestHome. PostgreSQL: a uniquely named database
// in the cluster of KORVEL_TEST_PG_HOST / KORVEL_TEST_PG_PORT /
// KORVEL_TEST_PG_USER, created through the maintenance database "postgres"
// and dropped when the object ends.
//
// Call KORVEL_REQUIRE_TEST_DATABASE() at the start of a test case (or of
// initTestCase()): it skips the test when PostgreSQL is asked for but not
// configured, or fails it when KORVEL_REQUIRE_PG=1.
class TestDatabase
{
public:
    enum class Content { Empty, Schema };

    explicit TestDatabase(const TestHome &home, Content content = Content::Empty);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    Dialect dialect() const { return m_info.dialect; }
    ConnectionInfo info() const { return m_info; }
    QString udlPath() const { return m_udlPath; }
    // The first connection, opened with the database.
    DbConnection &connection() { return m_connection; }
    // Another connection to the same database (another program, as far as
    // locks go).
    DbConnection openConnection(DbConnection::OpenOptions options = DbConnection::NoOption) const;

    // The dialect the tests run against.
    static Dialect testDialect();
    // Empty when a database of the test dialect can be made; otherwise why not.
    static QString unavailableReason();
    // KORVEL_REQUIRE_PG=1: a missing PostgreSQL cluster fails the test.
    static bool postgresRequired();

    // A new, empty SQLite file at path (one already there is removed), open:
    // for the tests of the layers below the schema, which make their own tables.
    static DbConnection openSqliteFile(const QString &path);

private:
    void drop();

    ConnectionInfo m_info;
    QString m_udlPath;
    QString m_maintenanceName;
    DbConnection m_connection;
};

#define KORVEL_REQUIRE_TEST_DATABASE()                                                                       \
    do {                                                                                                     \
        const QString korvelReason = TestDatabase::unavailableReason();                                      \
        if (!korvelReason.isEmpty()) {                                                                       \
            if (TestDatabase::postgresRequired())                                                            \
                QFAIL(qPrintable(korvelReason));                                                             \
            QSKIP(qPrintable(korvelReason));                                                                 \
        }                                                                                                    \
    } while (false)
