/*
 * Small helpers that tests use to look past the classes under test, straight into the database.
 * The query helpers run one scalar SELECT on the caller's connection, with identifiers quoted into
 * the text and values bound. The editor helpers set up a short-lived ProcessIdentification on that
 * connection. DatabaseBlocker keeps a transaction open so that writers on other connections are
 * held off until release() or its destruction.
 */
#pragma once

#include "common/ProcessIdentification.h"
#include "platform/db/DbConnection.h"
#include "support/ThrownError.h"

#include <QString>
#include <QVariant>

// What the tests of the account and job classes read back from the database,
// and the other users they stand in for.

inline int countRows(DbConnection &connection, const QString &table, const QVariant &accountId)
{
    // A table name cannot be a bound parameter, so it goes into the text as a quoted identifier,
    // while the account id is bound.
    return connection
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"AccountId\" = ?")
                    .arg(DbConnection::quoteIdentifier(table)),
            { accountId })
        .toInt();
}

inline int jobRows(DbConnection &connection, qint32 accountId)
{
    return countRows(connection, QStringLiteral("tblJob"), accountId);
}

inline int lockRows(DbConnection &connection, qint32 accountId)
{
    return countRows(connection, QStringLiteral("tblCustomerLock"), accountId);
}

inline QVariant jobValue(DbConnection &connection, qint32 accountId, const QString &column)
{
    return connection.scalar(QStringLiteral("SELECT %1 FROM \"tblJob\" WHERE \"AccountId\" = ?")
                                 .arg(DbConnection::quoteIdentifier(column)),
        { accountId });
}

inline QVariant valueOf(DbConnection &connection, const QString &sql, const QVariantList &params = {})
{
    return connection.scalar(sql, params);
}

inline qint32 accountIdOf(DbConnection &connection, const QString &accountNumber)
{
    // A number that no account has comes out as 0, which tests compare against to prove that an
    // account is gone.
    return connection
        .scalar(
            QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
            { accountNumber })
        .toInt();
}

// Registers this computer's editor process on the connection; returns its id.
inline int registerEditor(DbConnection &connection)
{
    ProcessIdentification process;
    process.setConnection(connection);
    process.setProcessType(ProcessIdentification::Editor);
    // Registers at most once, so a repeated call on a registered connection just returns the
    // existing id.
    if (!process.isRegistered())
        process.registerProcess();
    return process.myId();
}

inline QString editorHolderText(DbConnection &connection)
{
    ProcessIdentification process;
    process.setConnection(connection);
    process.setProcessType(ProcessIdentification::Editor);
    return process.translateId2Text();
}

// Another user holding the database (SQLite) or the account tables
// (PostgreSQL) for writing, until released.
class DatabaseBlocker
{
public:
    explicit DatabaseBlocker(DbConnection connection)
        : m_connection(std::move(connection))
    {
        m_connection.beginTransaction();
        if (m_connection.dialect() == Dialect::PostgreSQL) {
            // EXCLUSIVE mode still lets plain SELECTs through but conflicts with the locks that
            // writers take.
            for (const char *table :
                { "tblCustomer", "tblCustomerLock", "tblEventReportingMask", "tblAccess" })
                m_connection.exec(
                    QStringLiteral("LOCK TABLE \"%1\" IN EXCLUSIVE MODE").arg(QLatin1String(table)));
        }
    }
    ~DatabaseBlocker() { release(); }
    void release()
    {
        // The check makes a second release(), or the destructor after a release(), do nothing.
        if (m_connection.inTransaction())
            m_connection.rollback();
    }
    bool isHeld() const { return m_connection.inTransaction(); }

private:
    DbConnection m_connection;
};
