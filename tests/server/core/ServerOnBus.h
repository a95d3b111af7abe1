#pragma once

#include "KorvelServerProcess.h"
#include "PrivateBus.h"
#include "platform/opc/OPCServer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTemporaryDir>
#include <memory>

// The real KorvelServer on a bus of the test's own, with a schema database
// in the test's program folder and one client connected to it: what the
// tests of the server's bus objects start once for the whole run.
class ServerOnBus
{
public:
    // Empty when the bus runs, the server owns its name and the client is
    // connected; otherwise what failed first.
    QString start()
    {
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        m_bus = std::make_unique<PrivateBus>(m_busFolder.path(), QProcessEnvironment::systemEnvironment());
        if (!m_bus->isRunning())
            return QStringLiteral("the test's bus does not run");
        m_server = std::make_unique<KorvelServerProcess>(*m_bus);
        if (!m_server->start())
            return QStringLiteral("KorvelServer did not take its bus name");
        m_client = std::make_unique<OpcClient::OPCServer>();
        if (!m_client->connectToServer(
                QStringLiteral("Orv.KorvelServer"), m_bus->connect(QStringLiteral("client"))))
            return m_client->lastErrorString();
        return QString();
    }

    // The client leaves (its sinks go with its connection) and the server
    // is asked to end; false when it did not end in order.
    bool stop()
    {
        if (m_client)
            m_client->disconnectFromServer();
        m_client.reset();
        const bool orderly = !m_server || m_server->stop();
        m_server.reset();
        m_bus.reset();
        m_db.reset();
        m_home.reset();
        return orderly;
    }

    PrivateBus &bus() { return *m_bus; }
    OpcClient::OPCServer &client() { return *m_client; }

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_busFolder;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<KorvelServerProcess> m_server;
    std::unique_ptr<OpcClient::OPCServer> m_client;
};
