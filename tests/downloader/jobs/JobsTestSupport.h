/*
 * Small helpers for tests that look at an account's rows through an open connection: they read a
 * job's column, count rows, register the process as an editor and turn a thrown KorvelError into a
 * value.
 */
#pragma once

#include "common/KorvelError.h"
#include "common/ProcessIdentification.h"
#include "platform/db/DbConnection.h"

#include <QString>
#include <QVariant>
#include <functional>

// The number of the KorvelError an action throws, -1 when it throws none,
// and its text.
struct ThrownError {
    // Stays -1 when the action ends without an error.
    int number = -1;
    QString text;
};

inline ThrownError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KorvelError &error) {
        // Only KorvelError is turned into a value; another exception passes on to the caller.
        return { error.number(), error.text() };
    }
    return {};
}

inline QVariant jobValue(DbConnection &connection, qint32 accountId, const QString &column)
{
    // A column name cannot be bound as a parameter, so it is quoted into the text, while the
    // account id is bound.
    return connection.scalar(QStringLiteral("SELECT %1 FROM \"tblJob\" WHERE \"AccountId\" = ?")
                                 .arg(DbConnection::quoteIdentifier(column)),
        { accountId });
}

inline int jobRows(DbConnection &connection, qint32 accountId)
{
    return connection
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblJob\" WHERE \"AccountId\" = ?"), { accountId })
        .toInt();
}

inline int lockRows(DbConnection &connection, qint32 accountId)
{
    return connection
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\" WHERE \"AccountId\" = ?"), { accountId })
        .toInt();
}

inline void registerEditor(DbConnection &connection)
{
    ProcessIdentification process;
    process.setConnection(connection);
    process.setProcessType(ProcessIdentification::Editor);
    // Registers only once, so calling this again for a registered process adds nothing.
    if (!process.isRegistered())
        process.registerProcess();
}

// The table must have an AccountId column.
inline int countRowsOf(DbConnection &connection, const QString &table, const QVariant &accountId)
{
    return connection
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"AccountId\" = ?")
                    .arg(DbConnection::quoteIdentifier(table)),
            { accountId })
        .toInt();
}
