#pragma once

#include "common/KorvelError.h"
#include "common/ProcessIdentification.h"
#include "platform/db/DbConnection.h"
#include "schema/FactoryDefaults.h"
#include "schema/TableCatalog.h"

#include <QString>
#include <QVariant>
#include <functional>

// The number and text of the KorvelError an action throws; number -1 when
// it throws none.
struct ThrownError {
    int number = -1;
    QString text;
};

inline ThrownError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KorvelError &error) {
        return { error.number(), error.text() };
    }
    return {};
}

inline int countRows(DbConnection &connection, const QString &table, const QVariant &accountId)
{
    return connection
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                    .arg(TableCatalog::quoted(table), TableCatalog::quoted(QStringLiteral("AccountId"))),
            { accountId })
        .toInt();
}

inline QVariant valueOf(DbConnection &connection, const QString &sql, const QVariantList &params = {})
{
    return connection.scalar(sql, params);
}

inline qint32 accountIdOf(DbConnection &connection, const QString &accountNumber)
{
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
            for (const char *table :
                { "tblCustomer", "tblCustomerLock", "tblEventReportingMask", "tblAccess" })
                m_connection.exec(
                    QStringLiteral("LOCK TABLE \"%1\" IN EXCLUSIVE MODE").arg(QLatin1String(table)));
        }
    }
    ~DatabaseBlocker() { release(); }
    void release()
    {
        if (m_connection.inTransaction())
            m_connection.rollback();
    }
    bool isHeld() const { return m_connection.inTransaction(); }

private:
    DbConnection m_connection;
};

#include <QApplication>
#include <QPointer>
#include <QTimer>

// Acts on the next modal dialog of type T once it is up (dialogs run their
// own event loop, so the test acts from a timer).
template<typename T> void onNextModal(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}
