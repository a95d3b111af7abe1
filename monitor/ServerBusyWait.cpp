/*
 * Swaps the OPC client's program-wide busy wait and message for the length of a scope, and keeps
 * one shared notice window for the time a command waits. Scopes may nest if they end in reverse
 * order, since each puts back what it found.
 */
#include "ServerBusyWait.h"

#include "common/frmStartupSplash.h"
#include "platform/opc/OPCServer.h"

#include <QPointer>

namespace
{
// The window deletes itself after closing; the pointer then turns null and showNotice builds a new
// one.
QPointer<frmStartupSplash> notice;
}

ServerBusyWait::ServerBusyWait(int milliseconds, const QString &message)
    : m_previousWait(OpcClient::OPCServer::busyWait())
    , m_previousMessage(OpcClient::OPCServer::busyMessage())
{
    OpcClient::OPCServer::setBusyWait(milliseconds);
    OpcClient::OPCServer::setBusyMessage(message);
}

ServerBusyWait::~ServerBusyWait()
{
    OpcClient::OPCServer::setBusyWait(m_previousWait);
    OpcClient::OPCServer::setBusyMessage(m_previousMessage);
    closeNotice();
}

void ServerBusyWait::showNotice(const QString &message)
{
    if (!notice) {
        notice = new frmStartupSplash;
        notice->setObjectName(QStringLiteral("frmServerBusy"));
        notice->setAttribute(Qt::WA_DeleteOnClose);
    }
    notice->setMessage(message);
    // The splash's own size is made for a program's title; a longer message
    // widens it.
    const int width = notice->fontMetrics().horizontalAdvance(message) + 40;
    if (width > notice->width())
        notice->setFixedWidth(width);
    notice->show();
}

void ServerBusyWait::closeNotice()
{
    if (notice)
        notice->close();
}

QString ServerBusyWait::noticeText()
{
    // A closed window is hidden at once but deleted later, so the pointer alone does not prove
    // that it is shown.
    return notice && notice->isVisible() ? notice->message() : QString();
}
