#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

class CDoc;
class CMainFrame;
class OpcDBusServer;
class QThread;

// KorvelServer's start-up and shut-down: the document (opened, or created
// with the default tree), the OPC server on the bus, the minimized main
// window; at the end the clients' objects, the asynchronous workers and then
// the document (scheduler, ports, own locks, database).
class CServerApp
{
public:
    CServerApp();
    ~CServerApp();
    CServerApp(const CServerApp &) = delete;
    CServerApp &operator=(const CServerApp &) = delete;

    // False (after the document's own message) when the document cannot be
    // read or created or the database cannot be opened: the program ends.
    bool start(const QDBusConnection &bus = QDBusConnection::sessionBus());
    void shutdown();

    CDoc *document() const { return m_document.get(); }
    CMainFrame *mainWindow() const { return m_mainWindow.get(); }
    bool isServing() const;

private:
    std::unique_ptr<CDoc> m_document;
    std::unique_ptr<OpcDBusServer> m_transport;
    // The class-object thread: the bus transport lives there, so no client
    // call ever waits for the main window.
    std::unique_ptr<QThread> m_classObjectThread;
    bool m_serving = false;
    std::unique_ptr<CMainFrame> m_mainWindow;
};
