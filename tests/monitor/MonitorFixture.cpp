/*
 * Builds the environment of a monitor test and gives the test its own way to look at the server.
 * The constructor makes the folder, the database and the panels, but the server exists only after
 * startServer, which start calls once the panels run. Reads, writes and browses each open a client
 * of their own over one shared bus connection, so they don't depend on the client under test.
 * Failures of starting and connecting leave their text in m_error.
 */
#include "MonitorFixture.h"

#include "monitor/KolvatServer.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/opc/OPCBrowser.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "support/ModalDialogs.h"
#include "support/OperatorRow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

// QDBusConnection keeps its connections by name for the whole process, so a fresh UUID stops one
// fixture from being handed the connection of another.
MonitorFixture::MonitorFixture(int panelCount)
    : m_home(std::make_unique<TestHome>())
    , m_database(std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema))
    , m_panels(std::make_unique<PanelFarm>(panelCount))
    , m_busName(QStringLiteral("monitor-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// Taken down from user to used: the server goes first, as it works with the panels and the
// database, and the folder goes last.
MonitorFixture::~MonitorFixture()
{
    if (m_server)
        m_server->stop();
    m_server.reset();
    QDBusConnection::disconnectFromBus(m_busName);
    m_panels.reset();
    m_database.reset();
    m_home.reset();
}

bool MonitorFixture::start(int ports)
{
    if (!m_panels->start()) {
        m_error = m_panels->errorString();
        return false;
    }
    return startServer(m_panels->devices(), ports);
}

bool MonitorFixture::startServer(const QStringList &devices, int ports)
{
    m_server = std::make_unique<ServerProcess>(m_database->info());
    m_server->setPortDevices(devices);
    if (!m_server->start()) {
        m_error = m_server->errorString();
        return false;
    }
    OpcClient::OPCServer client;
    if (!m_server->connect(client) || !m_server->configure(client, ports, 3)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

QDBusConnection MonitorFixture::bus() const
{
    // Needs a started server for the address. Asking again under the same name gives the
    // connection already open, not a second one.
    return QDBusConnection::connectToBus(m_server->busAddress(), m_busName);
}

bool MonitorFixture::connect(OpcClient::OPCServer &client)
{
    if (client.connectToServer(KolvatServer::ProgId, bus()))
        return true;
    m_error = client.lastErrorString();
    return false;
}

// An invalid QVariant stands for every failure: no connection, no group, an item refused or
// nothing read.
QVariant MonitorFixture::readItem(const QString &itemId)
{
    OpcClient::OPCServer client;
    if (!connect(client))
        return {};
    OpcClient::OPCGroup *group = client.opcGroups()->add(QStringLiteral("FixtureRead"));
    if (!group)
        return {};
    const auto item = group->opcItems()->addItems({ itemId }, { 1 });
    if (item.serverHandles.size() != 1 || item.errors.value(0) != Opc::S_OK)
        return {};
    const Opc::ReadResult read = group->syncRead(Opc::SourceDevice, item.serverHandles);
    return read.items.isEmpty() ? QVariant() : read.items.first().value;
}

bool MonitorFixture::writeItems(const QStringList &itemIds, const QVariantList &values)
{
    OpcClient::OPCServer client;
    if (!connect(client))
        return false;
    OpcClient::OPCGroup *group = client.opcGroups()->add(QStringLiteral("FixtureWrite"));
    if (!group)
        return false;
    QList<quint32> handles;
    // Client handles count from 1 in the order of the items: three items get 1, 2 and 3.
    for (qsizetype i = 0; i < itemIds.size(); ++i)
        handles << quint32(i + 1);
    const auto items = group->opcItems()->addItems(itemIds, handles);
    // One refused item is enough to write nothing at all.
    if (items.errors != QList<Opc::HResult>(itemIds.size(), Opc::S_OK))
        return false;
    return group->syncWrite(items.serverHandles, values).result == Opc::S_OK;
}

QStringList MonitorFixture::ports()
{
    OpcClient::OPCServer client;
    if (!connect(client))
        return {};
    try {
        return KolvatServer::browsePorts(&client);
    } catch (const KorvelError &) {
        // A failed browse gives the same empty list as a server without ports.
        return {};
    }
}

void MonitorFixture::addOperator(const QString &loginName, const QString &password, int authority)
{
    insertOperator(db(), loginName, PasswordHash::hashPassword(password), loginName, authority);
}

void MonitorFixture::onNextModal(std::function<void(QWidget *)> action)
{
    ::onNextModal<QWidget>(std::move(action));
}
