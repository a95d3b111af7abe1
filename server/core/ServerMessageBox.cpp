#include "ServerMessageBox.h"

#include "ServerLogging.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMutex>
#include <QThread>

namespace
{
QMutex presenterLock;
ServerMessageBox::Presenter &presenter()
{
    static ServerMessageBox::Presenter p;
    return p;
}
} // namespace

void ServerMessageBox::setPresenter(Presenter p)
{
    QMutexLocker locker(&presenterLock);
    presenter() = std::move(p);
}

ServerMessageBox::Answer ServerMessageBox::show(
    Icon icon, const QString &caption, const QString &text, Buttons buttons)
{
    Presenter p;
    {
        QMutexLocker locker(&presenterLock);
        p = presenter();
    }
    if (p)
        return p(icon, caption, text, buttons);
    qCWarning(lcServer).noquote() << caption << ":" << text;
    // A box needs the main thread of a widget application; elsewhere the
    // message goes to the log only.
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app) || QThread::currentThread() != app->thread())
        return buttons == YesNo ? AnswerNo : AnswerOk;
    // Without a screen nobody could answer the box: a server started
    // headless logs the message and goes on (or ends, as the caller decides).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return buttons == YesNo ? AnswerNo : AnswerOk;
    const QMessageBox::Icon icons[]
        = { QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Question };
    QMessageBox box(icons[icon], caption, text,
        buttons == YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
    const int answer = box.exec();
    if (buttons == Ok)
        return AnswerOk;
    return answer == QMessageBox::Yes ? AnswerYes : AnswerNo;
}
