/*
 * Brings the server up and takes it down in order of dependence. The document comes first, then
 * the bus transport on a thread of its own, then the window; shutdown takes the window away first
 * and the document last. Calls that start and stop the transport run on its thread while the
 * caller blocks. Without a document start-up fails, but without the bus it goes on.
 */
#include "CServerApp.h"

#include "CDoc.h"
#include "CMainFrame.h"
#include "OpcServer.h"
#include "RecentFileList.h"
#include "ServerLock.h"
#include "ServerLogging.h"
#include "platform/opc/OpcDBusServer.h"

#include <QFileInfo>
#include <QThread>

CServerApp::CServerApp() = default;

CServerApp::~CServerApp()
{
    // After an explicit shutdown() the pointers are null, so this second run only saves the recent
    // file list again.
    shutdown();
}

bool CServerApp::start(const QDBusConnection &bus)
{
    OpcServer::recordStartTime();
    RecentFileList::load();
    m_document = std::make_unique<CDoc>();
    const QString path = CDoc::documentPath();
    const bool ready
        = QFileInfo::exists(path) ? m_document->onOpenDocument(path) : m_document->onNewDocument();
    if (!ready) {
        m_document.reset();
        return false;
    }
    m_transport = std::make_unique<OpcDBusServer>([] { return OpcServer::create(); });
    m_transport->setLockHandler([](bool lock) { lock ? ServerLock::lock() : ServerLock::unlock(); });
    m_classObjectThread = std::make_unique<QThread>();
    m_classObjectThread->setObjectName(QStringLiteral("class objects"));
    m_classObjectThread->start();
    // The move has to come before the blocking call below: a blocking queued call to an object of
    // the calling thread would deadlock. The caller waits until the lambda has returned, so
    // m_serving can be read right after it.
    m_transport->moveToThread(m_classObjectThread.get());
    QMetaObject::invokeMethod(
        m_transport.get(), [this, bus] { m_serving = m_transport->start(bus); },
        Qt::BlockingQueuedConnection);
    // Without the bus the server still serves its ports; clients cannot reach it.
    if (!m_serving)
        qCWarning(lcServer).noquote() << "the OPC server is not on the bus:" << m_transport->errorString();
    m_mainWindow = std::make_unique<CMainFrame>(m_document.get());
    m_mainWindow->showMinimized();
    return true;
}

bool CServerApp::isServing() const
{
    return m_serving;
}

void CServerApp::shutdown()
{
    m_mainWindow.reset();
    // Clients' objects go first: their groups refer to the document's tree.
    if (m_transport) {
        // The blocking call returns when stop() has finished, so quit() cannot end the event loop
        // ahead of it.
        QMetaObject::invokeMethod(
            m_transport.get(), [this] { m_transport->stop(); }, Qt::BlockingQueuedConnection);
        m_classObjectThread->quit();
        // An exit goes on even when the thread does not end in time.
        if (!m_classObjectThread->wait(1000))
            qCWarning(lcServer) << "the class-object thread did not end within 1000 ms";
        m_transport.reset();
        m_classObjectThread.reset();
        m_serving = false;
    }
    // The workers are reached through the document, so they are waited for while it still exists.
    if (m_document)
        m_document->opcWorkers().waitForDone();
    m_document.reset();
    RecentFileList::save();
}
