/*
 * Gives a test one database of its own for as long as the object lives. The constructor picks the
 * dialect, creates the database where a server needs that, and opens m_connection; the destructor
 * closes the connection and then drops what was created. adminExec runs the server-wide statements
 * for both over short-lived connections of their own. m_info carries the state between them: its
 * dialect and database name tell the destructor whether there is anything to drop. Callers should
 * look at isAvailable() before they use connection(), because an early return with a reason leaves
 * it unopened.
 */
#pragma once

#include "platform/db/DbConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

// A fresh, empty database of the dialect the test run asks for
// (KORVEL_TEST_DIALECT): an SQLite file in a temporary folder, or a new
// database on the PostgreSQL cluster named by KORVEL_TEST_PG_HOST/_PORT/_USER,
// dropped again afterwards. isAvailable() is false (with a reason) when the
// PostgreSQL run has no cluster to use.
class ScratchDatabase
{
public:
    ScratchDatabase()
    {
        // Any value other than exactly "postgres", an unset variable included, selects SQLite.
        if (qEnvironmentVariable("KORVEL_TEST_DIALECT") != QLatin1String("postgres")) {
            m_info.dialect = Dialect::SQLite;
            m_info.databasePath = m_dir.filePath(QStringLiteral("panels.db"));
            m_connection = DbConnection::open(m_info);
            return;
        }
        m_info.dialect = Dialect::PostgreSQL;
        m_info.host = qEnvironmentVariable("KORVEL_TEST_PG_HOST");
        m_info.port = qEnvironmentVariableIntValue("KORVEL_TEST_PG_PORT");
        // qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, which falls
        // back to PostgreSQL's usual port.
        if (m_info.port == 0)
            m_info.port = 5432;
        m_info.user = qEnvironmentVariable("KORVEL_TEST_PG_USER");
        if (m_info.host.isEmpty()) {
            m_reason = QStringLiteral("no PostgreSQL cluster (KORVEL_TEST_PG_HOST is not set)");
            return;
        }
        m_info.database = QStringLiteral("korvel_schema_") + QUuid::createUuid().toString(QUuid::Id128);
        if (!adminExec(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_info.database))) {
            m_reason = QStringLiteral("cannot create a PostgreSQL database: ") + m_adminError;
            // An empty name tells the destructor that there is nothing to drop.
            m_info.database.clear();
            return;
        }
        m_connection = DbConnection::open(m_info);
    }

    ~ScratchDatabase()
    {
        // PostgreSQL refuses to drop a database that still has sessions, so this connection has to
        // go first.
        m_connection.close();
        if (m_info.dialect == Dialect::PostgreSQL && !m_info.database.isEmpty())
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(m_info.database));
    }

    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    bool isAvailable() const { return m_reason.isEmpty(); }
    QString reason() const { return m_reason; }
    DbConnection &connection() { return m_connection; }
    ConnectionInfo info() const { return m_info; }
    Dialect dialect() const { return m_info.dialect; }

private:
    bool adminExec(const QString &sql)
    {
        const QString name = QStringLiteral("korvel-schema-admin-") + QUuid::createUuid().toString(QUuid::Id128);
        bool ok = false;
        {
            // db and query live in this inner block because removeDatabase() may run only after
            // the last object using the connection is gone.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(m_info.host);
            db.setPort(m_info.port);
            db.setUserName(m_info.user);
            // CREATE and DROP DATABASE are sent from the postgres database: the new one does not
            // exist yet, and a session cannot drop the database it is connected to.
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery query(db);
                ok = query.exec(sql);
                if (!ok)
                    m_adminError = query.lastError().text();
            } else {
                m_adminError = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    QTemporaryDir m_dir;
    ConnectionInfo m_info;
    DbConnection m_connection;
    QString m_reason;
    QString m_adminError;
};

// Skips the test when the run has no database of its dialect, failing
// instead when the run demands one (KORVEL_REQUIRE_PG).
#define REQUIRE_DATABASE(db)                                                                           \
    do {                                                                                               \
        if (!(db).isAvailable()) {                                                                     \
            if (qEnvironmentVariableIsSet("KORVEL_REQUIRE_PG"))                                        \
                QFAIL(qPrintable((db).reason()));                                                      \
            QSKIP(qPrintable((db).reason()));                                                          \
        }                                                                                              \
    } while (false)
