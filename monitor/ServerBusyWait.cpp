#include "ServerBusyWait.h"

#include "common/frmStartupSplash.h"
#include "platform/opc/OPCServer.h"

#include <QPointer>

namespace
{
QPointer<frmStartupSplash> notice;
}

ServerBusyWait::ServerBusyWait(int milliseconds, const QString &message)
    : m_previousWait(OPCServer::busyWait())
    , m_previousMessage(OPCServer::busyMessage())
{
    OPCServer::setBusyWait(milliseconds);
    OPCServer::setBusyMessage(message);
}

ServerBusyWait::~ServerBusyWait()
{
    OPCServer::setBusyWait(m_previousWait);
    OPCServer::setBusyMessage(m_previousMessage);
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
    return notice && notice->isVisible() ? notice->message() : QString();
}
