/*
 * Builds the menu window and passes its File commands on to the configuration document. Closing
 * has two ways in, and both use the same question, which is put only while ServerLock counts at
 * least one lock: the Exit command asks first and then closes, while a close from elsewhere is
 * asked about inside the close event. A flag carries the answer from the first way to the second,
 * so that one exit asks once. A change to any state that is not minimized is answered by
 * minimizing the window again.
 */
#include "CMainFrame.h"

#include "CAboutBox.h"
#include "CDoc.h"
#include "ServerLock.h"
#include "ServerMessageBox.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FileDialog.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

CMainFrame::CMainFrame(CDoc *document, QWidget *parent)
    : QMainWindow(parent)
    , m_document(document)
{
    setWindowTitle(QStringLiteral("KorvelServer"));
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N), this, &CMainFrame::onNew);
    file->addAction(tr("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), this, &CMainFrame::onOpen);
    file->addAction(tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), this, &CMainFrame::onSave);
    file->addSeparator();
    file->addAction(tr("E&xit"), this, &CMainFrame::onExit);
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&Help Topics"), this, &CMainFrame::onHelp);
    help->addAction(tr("&About KorvelServer..."), this, &CMainFrame::onAbout);
}

// With a count of 0 nothing is shown and the answer is true; otherwise only Yes gives true. The
// asker changes just the severity of the box.
bool CMainFrame::mayClose(Asker asker)
{
    if (ServerLock::count() == 0)
        return true;
    return ServerMessageBox::show(
               asker == Asker::SystemClose ? ServerMessageBox::Critical : ServerMessageBox::Warning,
               QStringLiteral("KorvelServer"),
               QStringLiteral("OPC Clients are currently connected to this server, Exit anyway?"),
               ServerMessageBox::YesNo)
        == ServerMessageBox::AnswerYes;
}

void CMainFrame::onExit()
{
    if (!mayClose(Asker::ExitCommand))
        return;
    // Set before close(), because close() delivers the close event before it returns, and
    // closeEvent() would otherwise ask a second time.
    m_exitAsked = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (!m_exitAsked && !mayClose(Asker::SystemClose)) {
        event->ignore();
        return;
    }
    // One answer counts for one close; a later close of the same window asks again.
    m_exitAsked = false;
    event->accept();
}

void CMainFrame::changeEvent(QEvent *event)
{
    // The zero timer puts the minimizing off until this state change has been handled, so the
    // state is not set from within its own event. The change it then causes has the minimized flag
    // and goes no further. With this window as context, the timer's call is dropped when the
    // window is destroyed first.
    QMainWindow::changeEvent(event);
    // Maximize and restore are ignored: the window stays minimized.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { setWindowState(Qt::WindowMinimized); });
}

void CMainFrame::onNew()
{
    m_document->onNewDocument();
}

void CMainFrame::onOpen()
{
    // Never the program folder, and never a look into the files: the live
    // database lies there (see FileDialog).
    const QString path
        = FileDialog::getOpenFileName(this, tr("Open"), QString(), QStringLiteral("Korvel (*.kvs)"));
    // A cancelled dialog gives an empty path and leaves the current document as it is.
    if (!path.isEmpty())
        m_document->onOpenDocument(path);
}

void CMainFrame::onSave()
{
    m_document->saveConfiguration();
}

void CMainFrame::onAbout()
{
    CAboutBox box(this);
    box.exec();
}

void CMainFrame::onHelp()
{
    const QString helpFile = programFile(QStringLiteral("KorvelServer.HLP"));
    // openUrl() is tried only when the file exists; a missing file and a failed launch end in the
    // same message.
    if (!QFileInfo::exists(helpFile) || !QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)))
        ServerMessageBox::show(ServerMessageBox::Warning, QStringLiteral("KorvelServer"),
            QStringLiteral("Could not run ") + QStringLiteral("KorvelServer.HLP") + QLatin1Char('.'));
}
