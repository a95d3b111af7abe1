/*
 * Runs the D-Bus transport inside the test process and checks it both through the client classes
 * and with hand-made bus messages. The transport lives in m_thread, and the test thread acts as
 * its clients, each on a named connection to a private bus. All tests share one transport and one
 * document with the port com1, so counts are compared with values taken at the start of a test.
 * Because server and client share the process, a test can also change a tag or read the object
 * counters directly. The transport has to be stopped and deleted in its own thread before the bus
 * and the document go.
 */
#include "ClientWrite.h"
#include "PrivateBus.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "platform/opc/OpcDBusServer.h"
#include "platform/opc/OpcDBusTypes.h"
#include "server/core/CDoc.h"
#include "server/core/OpcServer.h"
#include "server/core/ServerLock.h"
#include "server/core/TagValueLock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Opc;

// The transport in this process on a private bus, the way KorvelServer runs
// it: in a thread of its own, with each client on a connection of its own.
class tst_OpcDBusServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void valuesTravelWithTheirTypes();
    void anotherClientIsRefused();
    void badArgumentsAreRefused();
    void leavingTheBusReleasesObjects();
    void dataChangesFromTheServerOnly();
    void busyServerMessage();

private:
    // Sends a call past the client classes, so a test can use a foreign connection, a wrong
    // argument or a path that does not exist.
    QDBusMessage rawCall(QDBusConnection &bus, const QString &path, const QString &iface,
        const QString &member, const QVariantList &args = {});

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CDoc> m_doc;
    QTemporaryDir m_folder;
    std::unique_ptr<PrivateBus> m_bus;
    QThread m_thread;
    // Owned by this class but living in m_thread, so cleanupTestCase deletes it there and not
    // through a smart pointer here.
    OpcDBusServer *m_transport = nullptr;
    // Locks taken minus locks given back. Atomic because the handler can run in the transport's
    // thread while a test polls the value here.
    std::atomic<int> m_locks { 0 };
};

void tst_OpcDBusServer::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_doc = std::make_unique<CDoc>();
    QVERIFY(m_doc->onNewDocument());
    // The tests address items below Comm_Ports.com1, so the port must exist before the first
    // client connects.
    QVERIFY(clientWrite(*m_doc, QStringLiteral("Comm_Ports.Comm_Port_Settings"),
        QStringLiteral("Communications port = com1")));

    m_bus = std::make_unique<PrivateBus>(m_folder.path(), QProcessEnvironment::systemEnvironment());
    QVERIFY(m_bus->isRunning());
    // Made without a parent, since Qt refuses to move an object that has one to another thread.
    m_transport = new OpcDBusServer([] { return OpcServer::create(); });
    m_transport->setLockHandler([this](bool lock) { m_locks += lock ? 1 : -1; });
    m_thread.start();
    m_transport->moveToThread(&m_thread);
    const QDBusConnection serverBus = m_bus->connect(QStringLiteral("server"));
    bool started = false;
    // The blocking call returns after start has run in m_thread, so the captured local variables
    // stay valid and started can be read straight away. It needs the thread's event loop running,
    // or it would wait for ever.
    QMetaObject::invokeMethod(
        m_transport, [&] { started = m_transport->start(serverBus); }, Qt::BlockingQueuedConnection);
    QVERIFY2(started, qPrintable(m_transport->errorString()));

    // A second server on the same bus is refused the name.
    OpcDBusServer second([] { return OpcServer::create(); });
    QVERIFY(!second.start(m_bus->connect(QStringLiteral("second"))));
    QVERIFY(second.errorString().contains(QLatin1String("Orv.KorvelServer")));
}

void tst_OpcDBusServer::cleanupTestCase()
{
    // Stopping and deleting happen in the thread the transport lives in, while its event loop
    // still runs to carry out the call.
    QMetaObject::invokeMethod(
        m_transport,
        [this] {
            m_transport->stop();
            delete m_transport;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    // The thread must have ended before the bus and the document are destroyed, and before the
    // QThread member itself is: Qt aborts when a running QThread is destroyed.
    m_thread.wait();
    m_bus.reset();
    m_doc.reset();
    m_db.reset();
    m_home.reset();
}

QDBusMessage tst_OpcDBusServer::rawCall(QDBusConnection &bus, const QString &path, const QString &iface,
    const QString &member, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(OpcDBus::ServiceName, path, iface, member);
    m.setArguments(args);
    // Blocks this thread for at most 10 seconds without running its event loop. A refusal comes
    // back as an error message, not as an exception, so callers look at type or errorName.
    return bus.call(m, QDBus::Block, 10000);
}

void tst_OpcDBusServer::valuesTravelWithTheirTypes()
{
    OpcClient::OPCServer client;
    // Connects by the versioned name, while the other tests leave out the ".1"; both must lead to
    // the same server.
    QVERIFY(client.connectToServer(
        QStringLiteral("Orv.KorvelServer.1"), m_bus->connect(QStringLiteral("types"))));
    OpcClient::OPCGroup *g = client.opcGroups()->add();
    QVERIFY(g);
    // A group added without a name gets one made by the server.
    QCOMPARE(g->name(), QStringLiteral("Group1"));
    const auto items = g->opcItems()->addItems(
        { QStringLiteral("Comm_Ports.com1.Status"), QStringLiteral("Comm_Ports.com1.Abort_Job"),
            QStringLiteral("Comm_Ports.com1.Load_Progress"), QStringLiteral("Comm_Ports.nothing") },
        { 1, 2, 3, 4 });
    // Errors are given item by item: the unknown fourth ID fails alone, and the other three are
    // added. That is why the following checks take mid(0, 3) and the group counts 3 items.
    QCOMPARE(items.errors, (QList<HResult> { S_OK, S_OK, S_OK, OPC_E_UNKNOWNITEMID }));
    QCOMPARE(items.canonicalTypes.mid(0, 3), (QList<quint16> { VT_BSTR, VT_BOOL, VT_I2 }));
    QCOMPARE(items.accessRights.mid(0, 3), (QList<quint32> { 1, 3, 1 }));
    QCOMPARE(g->opcItems()->count(), 3);
    const ReadResult r = g->syncRead(SourceDevice, items.serverHandles.mid(0, 3));
    QCOMPARE(r.items.size(), 3);
    QCOMPARE(r.items.at(0).value, QVariant(QStringLiteral("Off Line")));
    QCOMPARE(r.items.at(1).value, QVariant(false));
    QCOMPARE(r.items.at(2).value, QVariant::fromValue<qint16>(0));
    QVERIFY(r.items.at(0).timeStamp.isValid());
    const ServerStatus s = client.serverStatus();
    QCOMPARE(s.groupCount, 1u);
    QVERIFY(s.vendorInfo.startsWith(QLatin1String("KorvelServer by ")));
    // Removes by server handle, where other tests remove by name.
    QVERIFY(client.opcGroups()->remove(g->serverHandle()));
    QCOMPARE(client.opcGroups()->count(), 0);
}

// Objects belong to the connection that made them. Knowing the path of a server or group object is
// not enough to call it from another connection.
void tst_OpcDBusServer::anotherClientIsRefused()
{
    OpcClient::OPCServer owner;
    QVERIFY(
        owner.connectToServer(QStringLiteral("Orv.KorvelServer"), m_bus->connect(QStringLiteral("owner"))));
    OpcClient::OPCGroup *g = owner.opcGroups()->add(QStringLiteral("mine"));
    QVERIFY(g);
    QDBusConnection intruder = m_bus->connect(QStringLiteral("intruder"));
    const QDBusMessage onServer
        = rawCall(intruder, owner.serverPath(), OpcDBus::ServerInterface, QStringLiteral("GetStatus"));
    QCOMPARE(onServer.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(onServer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    // Release is a telling choice, because the group would be gone if the call were let through.
    // The owner's setIsActive afterwards shows that it is still there.
    const QDBusMessage onGroup
        = rawCall(intruder, g->path(), OpcDBus::GroupInterface, QStringLiteral("Release"));
    QCOMPARE(onGroup.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    // The owner's group is untouched.
    QVERIFY(g->setIsActive(false));
}

// Tells three refusals apart by error name: a known method with wrong arguments, an unknown
// method, and a path with no object behind it.
void tst_OpcDBusServer::badArgumentsAreRefused()
{
    OpcClient::OPCServer client;
    QVERIFY(
        client.connectToServer(QStringLiteral("Orv.KorvelServer"), m_bus->connect(QStringLiteral("bad"))));
    QDBusConnection bus = m_bus->connect(QStringLiteral("bad"));
    // Same connection as the client: the owner, but with the wrong arguments.
    const QDBusMessage wrong
        = rawCall(bus, client.serverPath(), OpcDBus::ServerInterface, QStringLiteral("AddGroup"), { 42 });
    QCOMPARE(wrong.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    const QDBusMessage unknown
        = rawCall(bus, client.serverPath(), OpcDBus::ServerInterface, QStringLiteral("Format"));
    QCOMPARE(unknown.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    const QDBusMessage noObject = rawCall(bus, OpcDBus::ClassObjectPath + QStringLiteral("/S999"),
        OpcDBus::ServerInterface, QStringLiteral("GetStatus"));
    QCOMPARE(noObject.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
}

void tst_OpcDBusServer::leavingTheBusReleasesObjects()
{
    // The counts are taken first and compared as differences, so the test does not depend on what
    // earlier ones left behind.
    const int objectsBefore = m_transport->objectCount();
    const int liveBefore = ServerLock::count();
    {
        // Opened under a fixed name without the PrivateBus helper, so that the same name can be
        // given to disconnectFromBus below.
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("leaving"));
        // On the heap, so that the client still exists when the connection is dropped and its
        // destructor cannot tidy up beforehand.
        auto *client = new OpcClient::OPCServer;
        QVERIFY(client->connectToServer(QStringLiteral("Orv.KorvelServer"), bus));
        QVERIFY(client->opcGroups()->add(QStringLiteral("a")));
        QVERIFY(client->opcGroups()->add(QStringLiteral("b")));
        // A shutdown sink connected does not keep the server object alive.
        QVERIFY(client->adviseShutdown());
        const QDBusMessage lock = rawCall(bus, OpcDBus::ClassObjectPath, OpcDBus::ClassObjectInterface,
            QStringLiteral("LockServer"), { true });
        QCOMPARE(lock.type(), QDBusMessage::ReplyMessage);
        QVERIFY(QTest::qWaitFor([&] { return m_locks == 1; }, 5000));
        // The server object and the groups a and b make three. The shutdown sink and the
        // LockServer lock add nothing to either count.
        QCOMPARE(m_transport->objectCount(), objectsBefore + 3);
        QCOMPARE(ServerLock::count(), liveBefore + 3);
        // The client goes away without releasing anything.
        QDBusConnection::disconnectFromBus(QStringLiteral("leaving"));
        // The deletion is carried out by the event loop that qWaitFor runs below, after the
        // connection has been dropped.
        client->deleteLater();
    }
    // The server learns of the departure through the bus, in its own thread, so the counts fall
    // some time later. The lock must be given back along with the objects.
    QVERIFY(
        QTest::qWaitFor([&] { return m_transport->objectCount() == objectsBefore && m_locks == 0; }, 10000));
    QCOMPARE(ServerLock::count(), liveBefore);
}

void tst_OpcDBusServer::dataChangesFromTheServerOnly()
{
    OpcClient::OPCServer client;
    QDBusConnection bus = m_bus->connect(QStringLiteral("subscriber"));
    QVERIFY(client.connectToServer(QStringLiteral("Orv.KorvelServer"), bus));
    OpcClient::OPCGroup *g = client.opcGroups()->add(QStringLiteral("com1"));
    QVERIFY(g->setUpdateRate(10));
    QSignalSpy changes(g, &OpcClient::OPCGroup::dataChange);
    QVERIFY(g->setIsSubscribed(true));
    g->opcItems()->addItems({ QStringLiteral("Comm_Ports.com1.Status") }, { 4 });
    QVERIFY(changes.wait(10000));
    changes.clear();

    // Another program posing as the server is refused.
    QDBusConnection forger = m_bus->connect(QStringLiteral("forger"));
    // Goes straight to the client's own bus address and sink path, without passing through the
    // server.
    QDBusMessage fake = QDBusMessage::createMethodCall(
        bus.baseService(), client.sinkPath(), OpcDBus::CallbackInterface, QStringLiteral("OnDataChange"));
    // The forged report uses the real client handle 4, and the call below the real group handle,
    // so that the sender is what sets it apart from a genuine one.
    const OpcDBus::ItemValue item { 4, OpcDBus::toDBus(QVariant(QStringLiteral("Forged"))), 192, 0, 0 };
    fake.setArguments(
        { 0u, g->clientHandle(), 0, 0, QVariant::fromValue(QList<OpcDBus::ItemValue> { item }) });
    // The sink lives on this thread: wait with the event loop running.
    QDBusPendingCall refused = forger.asyncCall(fake, 5000);
    QVERIFY(QTest::qWaitFor([&] { return refused.isFinished(); }, 10000));
    QCOMPARE(refused.error().name(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    QCOMPARE(changes.size(), 0);

    {
        TagPtr status = m_doc->findItem(QStringLiteral("Comm_Ports.com1.Status"));
        // The lock covers the change of the value and ends with the block, before the wait, so
        // that the server's threads can take it to read the tag.
        TagValueLock lock;
        status->setGoodValue(QStringLiteral("Dialling"));
    }
    QVERIFY(changes.wait(10000));
    QCOMPARE(changes.first().at(2).value<QVariantList>(), QVariantList { QStringLiteral("Dialling") });
    QVERIFY(g->setIsSubscribed(false));
}

namespace
{
// A port whose opening waits until the test lets it go: a server busy with a
// port command.
class SlowPort : public OPortBase
{
public:
    using OPortBase::OPortBase;
    // Starts with no permits, so open blocks until the test releases one. Static, because the
    // factory makes the port and the test never holds it.
    static inline QSemaphore gate { 0 };
    bool open() override
    {
        gate.acquire();
        return true;
    }
};
} // namespace

void tst_OpcDBusServer::busyServerMessage()
{
    // Has to be in place before the write below, which makes the server create com5 through this
    // factory.
    ODevice::setPortFactory([](const QString &name) { return std::make_shared<SlowPort>(name); });
    OpcClient::OPCServer client;
    QVERIFY(
        client.connectToServer(QStringLiteral("Orv.KorvelServer"), m_bus->connect(QStringLiteral("busy"))));
    OpcClient::OPCGroup *g = client.opcGroups()->add(QStringLiteral("AddDelete"));
    const auto item = g->opcItems()->addItems({ QStringLiteral("comm_ports.Comm_Port_Settings") }, { 1 });
    QStringList shown;
    OpcClient::OPCServer::setBusyWait(50);
    OpcClient::OPCServer::setBusyMessage(QStringLiteral("Server is busy adding ports please wait."));
    // The operator sees the message while the call goes on; the server then
    // finishes and the call returns its answer.
    OpcClient::OPCServer::setBusyHandler([&](const QString &message) {
        shown << message;
        // The only release is here, so the write can return only after the busy message has been
        // shown. Without the message the port would stay in open.
        SlowPort::gate.release();
    });
    const Errors written = g->syncWrite(item.serverHandles, { QStringLiteral("Communications port = com5") });
    // These settings are static and outlive the test. They are reset before the checks, because a
    // failing check returns at once and would leave a handler that refers to the local list.
    OpcClient::OPCServer::setBusyWait(0);
    OpcClient::OPCServer::setBusyHandler({});
    ODevice::setPortFactory({});
    // Comparing the whole list shows that the message came exactly once.
    QCOMPARE(shown, QStringList { QStringLiteral("Server is busy adding ports please wait.") });
    QCOMPARE(written.errors, QList<HResult> { S_OK });
    QVERIFY(m_doc->findPort(QStringLiteral("com5")));
}

QTEST_GUILESS_MAIN(tst_OpcDBusServer)
#include "tst_OpcDBusServer.moc"
