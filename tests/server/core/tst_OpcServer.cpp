/*
 * Exercises OpcServer, the object one client talks to: its groups and their names, status,
 * browsing, item properties and locale. The tests create their servers themselves over a document
 * that init() fills with two ports, and call them synchronously. Two servers over the same
 * document act as two clients. The server id set in init() is static, so cleanup() puts it back
 * after each test.
 */
#include "ClientWrite.h"
#include "server/core/CDoc.h"
#include "server/core/OpcGroup.h"
#include "server/core/OpcServer.h"
#include "server/core/ServerLock.h"
#include "server/core/TagValueLock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTest>

using namespace Opc;

class tst_OpcServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void generatedNames();
    void duplicateNames();
    void revisedRate_data();
    void revisedRate();
    void status();
    void removeGroupKeepsClientReference();
    void browse();
    void properties();
    void locale();
    void liveObjectsCounted();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CDoc> m_doc;
};

void tst_OpcServer::init()
{
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_doc = std::make_unique<CDoc>();
    QVERIFY(m_doc->onNewDocument());
    // Writing settings for a port creates it. com2 is made first so that the browse test can tell
    // sorted output from creation order.
    for (const char *port : { "com2", "com1" }) {
        QVERIFY(clientWrite(*m_doc, QStringLiteral("Comm_Ports.Comm_Port_Settings"),
            QStringLiteral("Communications port = ") + QLatin1String(port)));
    }
    // A value other than the default 0, which the read and property tests then look for.
    CDoc::setServerId(5);
}

void tst_OpcServer::cleanup()
{
    m_doc.reset();
    m_db.reset();
    m_home.reset();
    CDoc::setServerId(0);
}

void tst_OpcServer::generatedNames()
{
    auto server = OpcServer::create();
    auto g1 = server->addGroup(QString(), true, 1000, 1, {}, {}, LocaleSystemDefault);
    auto g2 = server->addGroup(QString(), true, 1000, 2, {}, {}, LocaleSystemDefault);
    QCOMPARE(g1.result, S_OK);
    QCOMPARE(g1.group->state().name, QStringLiteral("Group1"));
    QCOMPARE(g2.group->state().name, QStringLiteral("Group2"));
    QCOMPARE(server->removeGroup(g1.serverHandle, false), S_OK);
    auto g3 = server->addGroup(QString(), true, 1000, 3, {}, {}, LocaleSystemDefault);
    // A generated name takes the lowest free number, so Group1 is used again after its removal.
    QCOMPARE(g3.group->state().name, QStringLiteral("Group1"));
    // The name came back into use but the handle did not: the old one is refused and cannot hit
    // the new group by mistake.
    QCOMPARE(server->removeGroup(g1.serverHandle, false), E_INVALIDARG);
}

void tst_OpcServer::duplicateNames()
{
    auto server = OpcServer::create();
    auto other = OpcServer::create();
    QCOMPARE(
        server->addGroup(QStringLiteral("com1"), true, 1000, 1, {}, {}, LocaleSystemDefault).result, S_OK);
    const auto again = server->addGroup(QStringLiteral("com1"), true, 1000, 2, {}, {}, LocaleSystemDefault);
    QCOMPARE(again.result, OPC_E_DUPLICATENAME);
    QVERIFY(!again.group);
    // The refused group must leave no trace, neither a returned object nor an entry in the count.
    QCOMPARE(server->status().groupCount, 1u);
    // Group names are case-sensitive, unlike item ids, so COM1 may stand beside com1. The lookup
    // of "Y" below fails for the same reason.
    QCOMPARE(
        server->addGroup(QStringLiteral("COM1"), true, 1000, 3, {}, {}, LocaleSystemDefault).result, S_OK);
    // Names are per client.
    QCOMPARE(
        other->addGroup(QStringLiteral("com1"), true, 1000, 1, {}, {}, LocaleSystemDefault).result, S_OK);
    // Renaming onto a taken name is refused too.
    auto g = server->addGroup(QStringLiteral("x"), true, 1000, 4, {}, {}, LocaleSystemDefault);
    QCOMPARE(g.group->setName(QStringLiteral("com1")), OPC_E_DUPLICATENAME);
    QCOMPARE(g.group->setName(QStringLiteral("y")), S_OK);
    QCOMPARE(server->groupByName(QStringLiteral("y")).group, g.group);
    QCOMPARE(server->groupByName(QStringLiteral("Y")).result, E_INVALIDARG);
}

void tst_OpcServer::revisedRate_data()
{
    QTest::addColumn<quint32>("requested");
    QTest::addColumn<quint32>("revised");
    // Rates below 10 are raised to 10, so 5 gives 10, and higher ones such as 250 are kept.
    QTest::newRow("0") << 0u << 10u;
    QTest::newRow("5") << 5u << 10u;
    QTest::newRow("10") << 10u << 10u;
    QTest::newRow("250") << 250u << 250u;
}

void tst_OpcServer::revisedRate()
{
    QFETCH(quint32, requested);
    QFETCH(quint32, revised);
    auto server = OpcServer::create();
    auto g = server->addGroup(QStringLiteral("g"), true, requested, 1, {}, {}, LocaleSystemDefault);
    QCOMPARE(g.revisedUpdateRate, revised);
    // Changing the state of an existing group must revise the rate by the same rule as adding one.
    QCOMPARE(g.group->setState(requested, {}, {}, {}, {}, {}).revisedUpdateRate, revised);
}

void tst_OpcServer::status()
{
    // Recorded before the server is created, since the status below must show a valid start time
    // no later than the current time.
    OpcServer::recordStartTime();
    auto server = OpcServer::create();
    const ServerStatus s = server->status();
    QCOMPARE(s.groupCount, 0u);
    // Stays invalid until a group of this server has been updated; no group exists yet.
    QVERIFY(!s.lastUpdateTime.isValid());
    QCOMPARE(s.majorVersion, quint16(1));
    QCOMPARE(s.minorVersion, quint16(1));
    QCOMPARE(s.buildNumber, quint16(1));
    QCOMPARE(s.serverState, quint32(StatusRunning));
    QVERIFY(s.vendorInfo.startsWith(QLatin1String("KorvelServer by ")));
    QVERIFY(s.startTime.isValid() && s.startTime <= s.currentTime);
}

void tst_OpcServer::removeGroupKeepsClientReference()
{
    auto server = OpcServer::create();
    auto g = server->addGroup(QStringLiteral("g"), true, 1000, 1, {}, {}, LocaleSystemDefault);
    const auto added
        = g.group->addItems({ ItemDef { {}, QStringLiteral("Comm_Ports.Server_ID"), true, 1, VT_EMPTY } });
    QCOMPARE(server->removeGroup(g.serverHandle, false), S_OK);
    // The group leaves the server's count at once, even though the client's reference keeps the
    // object and its items readable.
    QCOMPARE(server->status().groupCount, 0u);
    const ReadResult read = g.group->read(SourceDevice, { added.items.first().serverHandle });
    QCOMPARE(read.items.first().value, QVariant::fromValue<qint16>(5));
    // The client may release its server object first; the group lives on.
    server.reset();
    QCOMPARE(g.group->read(SourceDevice, { added.items.first().serverHandle }).items.size(), 1);
    // A clone would have to be added to the server, which no longer exists, so the call fails
    // while reads go on working.
    QCOMPARE(g.group->cloneGroup(QStringLiteral("c")).result, E_FAIL);
}

void tst_OpcServer::browse()
{
    auto server = OpcServer::create();
    QCOMPARE(server->queryOrganization(), quint32(Hierarchical));
    // The browse position is kept in the server, so the steps depend on their order. It starts at
    // the root, from which there is no way up.
    QCOMPARE(server->changeBrowsePosition(BrowseUp, QString()), E_FAIL);
    // Branch and leaf names must match in case here, although the full item ids given to a group
    // need not.
    QCOMPARE(server->changeBrowsePosition(BrowseDown, QStringLiteral("comm_ports")), E_INVALIDARG);
    QCOMPARE(server->browseItemIds(Branch, {}, 0, 0).strings, QStringList { QStringLiteral("Comm_Ports") });
    QCOMPARE(server->itemId(QStringLiteral("Comm_Ports")).text, QStringLiteral("Comm_Ports"));
    QCOMPARE(server->changeBrowsePosition(BrowseDown, QStringLiteral("Comm_Ports")), S_OK);
    QCOMPARE(server->browseItemIds(Branch, {}, 0, 0).strings, (QStringList { "com1", "com2" }));
    // At this position a flat listing equals the branch listing and leaves out the two items that
    // the leaf listing shows.
    QCOMPARE(server->browseItemIds(Flat, {}, 0, 0).strings, (QStringList { "com1", "com2" }));
    QCOMPARE(
        server->browseItemIds(Leaf, {}, 0, 0).strings, (QStringList { "Comm_Port_Settings", "Server_ID" }));
    // A browse type outside the known ones gives an empty list.
    QCOMPARE(server->browseItemIds(7, {}, 0, 0).strings, QStringList());
    QCOMPARE(server->itemId(QStringLiteral("Server_ID")).text, QStringLiteral("Comm_Ports.Server_ID"));
    QCOMPARE(server->itemId(QStringLiteral("server_id")).result, E_INVALIDARG);
    QCOMPARE(server->changeBrowsePosition(BrowseTo, QStringLiteral("com1")), S_OK);
    QCOMPARE(server->itemId(QStringLiteral("Status")).text, QStringLiteral("Comm_Ports.com1.Status"));
    // A port has items but no branches beneath it.
    QCOMPARE(server->browseItemIds(Branch, {}, 0, 0).strings, QStringList());
    QCOMPARE(server->changeBrowsePosition(BrowseUp, QString()), S_OK);
    // From com1 the first step up reaches Comm_Ports and the second the root, so a third has to
    // fail.
    QCOMPARE(server->changeBrowsePosition(BrowseUp, QString()), S_OK);
    QCOMPARE(server->changeBrowsePosition(BrowseUp, QString()), E_FAIL);
    QCOMPARE(server->browseAccessPaths(QStringLiteral("Comm_Ports.Server_ID")).result, E_NOTIMPL);
}

void tst_OpcServer::properties()
{
    auto server = OpcServer::create();
    const auto available = server->queryAvailableProperties(QStringLiteral("Comm_Ports.Server_ID"));
    QCOMPARE(available.result, S_OK);
    QCOMPARE(available.properties.size(), 6);
    QCOMPARE(available.properties.at(0).description, QStringLiteral("Item Canonical DataType"));
    QCOMPARE(available.properties.at(1).dataType, quint16(VT_I2));
    QCOMPARE(
        server->queryAvailableProperties(QStringLiteral("Comm_Ports.nothing")).result, OPC_E_UNKNOWNITEMID);

    // Results keep the order of the ids asked for: canonical type, value, an id this item lacks,
    // access rights and scan rate. The unknown one fails by itself and the call still returns
    // S_OK.
    const auto values = server->itemProperties(QStringLiteral("comm_ports.server_id"), { 1, 2, 102, 5, 6 });
    QCOMPARE(values.result, S_OK);
    QCOMPARE(values.values.at(0), QVariant::fromValue<qint16>(VT_I2));
    QCOMPARE(values.values.at(1), QVariant::fromValue<qint16>(5));
    QCOMPARE(values.errors.at(2), OPC_E_INVALID_PID);
    QCOMPARE(values.values.at(3), QVariant::fromValue<qint32>(Readable | Writeable));
    QCOMPARE(values.values.at(4), QVariant::fromValue<float>(10));
    QCOMPARE(server->itemProperties(QStringLiteral("Comm_Ports.Server_ID"), {}).result, E_INVALIDARG);
    QCOMPARE(server->itemProperties(QStringLiteral("Comm_Ports"), { 1 }).result, OPC_E_UNKNOWNITEMID);

    const auto lookup = server->lookupItemIds(QStringLiteral("Comm_Ports.Server_ID"), { 2, 1 });
    // The value property can be reached through an item id, which is the item's own. The type
    // property has none, so its place holds an empty string and E_FAIL.
    QCOMPARE(lookup.itemIds, (QStringList { "Comm_Ports.Server_ID", QString() }));
    QCOMPARE(lookup.errors, (QList<HResult> { S_OK, E_FAIL }));
}

void tst_OpcServer::locale()
{
    auto server = OpcServer::create();
    // The system default is the one locale offered, so US English is refused.
    QCOMPARE(server->setLocaleId(0x0409), E_INVALIDARG);
    QCOMPARE(server->setLocaleId(LocaleSystemDefault), S_OK);
    QCOMPARE(server->localeId(), quint32(LocaleSystemDefault));
    QCOMPARE(server->availableLocaleIds(), QList<quint32> { LocaleSystemDefault });
    QCOMPARE(server->commonErrorString(E_FAIL).result, E_FAIL);
    QCOMPARE(server->errorString(E_FAIL, LocaleSystemDefault).result, E_NOTIMPL);
}

void tst_OpcServer::liveObjectsCounted()
{
    // Counts are compared with this starting point, so objects alive before the test do not
    // matter.
    const int before = ServerLock::count();
    {
        auto server = OpcServer::create();
        auto g = server->addGroup(QStringLiteral("g"), true, 1000, 1, {}, {}, LocaleSystemDefault);
        // One for the server and one for the group. Both are released at the end of the block,
        // after which the count must be back where it was.
        QCOMPARE(ServerLock::count(), before + 2);
        // New and Open are refused while clients hold the server.
        QVERIFY(!m_doc->onNewDocument());
        // The refused call must leave the present document and its tags untouched.
        QVERIFY(m_doc->findItem(QStringLiteral("Comm_Ports.com1.Status")));
    }
    QCOMPARE(ServerLock::count(), before);
}

QTEST_GUILESS_MAIN(tst_OpcServer)
#include "tst_OpcServer.moc"
