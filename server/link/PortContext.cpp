/*
 * Gives the parts of a port's call one shared view of the port. Name, settings, items and busy
 * flag are passed through to the document's port, while the connection, the stop event and the
 * session are kept here.
 */
#include "PortContext.h"

#include "LinkLogging.h"
#include "platform/db/DbError.h"
#include "server/core/CDoc.h"
#include "server/core/OPortBase.h"

#include <QMutexLocker>

PortContext::PortContext(OPortBase &port)
    : m_port(port)
    , m_session(std::make_unique<CallSession>())
{
}

QString PortContext::name() const
{
    return m_port.name();
}

QString PortContext::logName() const
{
    return m_port.logName();
}

PortSettings PortContext::settings() const
{
    return m_port.settings();
}

std::shared_ptr<OTagGroup> PortContext::tagGroup() const
{
    return m_port.tagGroup();
}

bool PortContext::isBusy() const
{
    return m_port.isBusy();
}

void PortContext::setBusy(bool busy)
{
    m_port.setBusy(busy);
}

bool PortContext::openConnection()
{
    // The old connection is dropped and the flag lowered first, so a failed attempt does not leave
    // the port marked as connected.
    m_connection = DbConnection();
    m_databaseConnected = false;
    try {
        m_connection = DbConnection::open(CDoc::connectionInfo(), DbConnection::MustExist);
    } catch (const DbError &error) {
        if (!m_openFailureTold)
            qCWarning(lcLink).noquote()
                << logName() << "cannot open its database connection:" << error.text();
        m_openFailureTold = true;
        return false;
    }
    if (m_openFailureTold)
        qCWarning(lcLink).noquote() << logName() << "opened its database connection";
    m_openFailureTold = false;
    m_databaseConnected = true;
    return true;
}

void PortContext::closeConnection()
{
    m_connection.close();
    m_connection = DbConnection();
    m_databaseConnected = false;
}

void PortContext::wake()
{
    QMutexLocker locker(&m_stopLock);
    m_stopSignalled = true;
    m_stopEvent.wakeAll();
}

void PortContext::waitOnStopEvent(int milliseconds)
{
    QMutexLocker locker(&m_stopLock);
    // A wake that came before the wait is remembered by the flag and skips the wait; otherwise the
    // thread would sleep the full time. Several wakes before one wait count as one.
    if (!m_stopSignalled)
        m_stopEvent.wait(&m_stopLock, milliseconds);
    m_stopSignalled = false; // an auto-reset event
}

void PortContext::setSession(std::unique_ptr<CallSession> session)
{
    // Null is replaced by a plain session, so session() can dereference without a test.
    m_session = session ? std::move(session) : std::make_unique<CallSession>();
}
