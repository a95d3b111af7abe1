#pragma once

#include "e2e/PanelFarm.h"
#include "e2e/ServerProcess.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace OpcClient
{
class OPCServer;
}

class QWidget;

// What every monitor test stands on: a program folder whose panels.udl names
// a fresh database, simulated panels on pseudo-terminals, and a real
// KorvelServer on a bus of its own whose com1..comN go to those panels.
class MonitorFixture
{
public:
    explicit MonitorFixture(int panelCount);
    ~MonitorFixture();

    // Starts the panels and the server and adds com1..com<ports> (Server_ID 3).
    bool start(int ports);
    // Starts the server (the panels already started) with com1..comN going
    // to these devices, and adds com1..com<ports>.
    bool startServer(const QStringList &devices, int ports);
    QString errorString() const { return m_error; }

    TestHome &home() { return *m_home; }
    TestDatabase &database() { return *m_database; }
    DbConnection &db() { return m_database->connection(); }
    PanelFarm &panels() { return *m_panels; }
    ServerProcess &server() { return *m_server; }
    // The server's bus, as the monitor is handed it.
    QDBusConnection bus() const;

    // Connects a client of the test's own.
    bool connect(OpcClient::OPCServer &client);
    // One item's value as the server holds it now (a read from the device).
    QVariant readItem(const QString &itemId);
    // One write of the values to the items (in one call).
    bool writeItems(const QStringList &itemIds, const QVariantList &values);
    // The server's port names, browsed.
    QStringList ports();

    // An operator who may log in.
    void addOperator(const QString &loginName, const QString &password, int authority);

    // Runs action on the next modal window that opens (polled on the event
    // loop); for dialogs a window opens with exec().
    static void onNextModal(std::function<void(QWidget *)> action);

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<PanelFarm> m_panels;
    std::unique_ptr<ServerProcess> m_server;
    QString m_busName;
    QString m_error;
};
