/*
 * Exercises OpcGroup through a real OpcServer and CDoc on a scratch home and database, with
 * GatedPort standing in for the communications port. Test code changes tags or calls the group
 * from the main thread, while an update thread and pool workers deliver results to a Sink, which
 * records them under a mutex. Tests therefore poll the Sink with a timeout and do not expect a
 * callback to have arrived when a call returns. Each test gets a fresh document and server, but
 * the gate's semaphores, the server id and the request counters are static and carry over between
 * tests.
 */
#include "ClientWrite.h"
#include "server/core/CDoc.h"
#include "server/core/OpcGroup.h"
#include "server/core/OpcServer.h"
#include "server/core/TagValueLock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <stdexcept>

using namespace Opc;

namespace
{

// A client's callback sink that keeps what it was sent.
class Sink : public OpcDataCallback
{
public:
    // One recorded callback. The four kinds share this shape, so fields a kind does not supply
    // keep an empty or S_OK value.
    struct Call {
        QString kind;
        quint32 transactionId = 0;
        quint32 groupHandle = 0;
        // Holds the master quality for a change or read, and the master error for a write. S_FALSE
        // means at least one item was not good or was refused.
        HResult master = S_OK;
        QList<ItemValue> items;
        QList<HResult> errors;
    };

    HResult onDataChange(
        quint32 tid, quint32 group, HResult quality, HResult, const QList<ItemValue> &items) override
    {
        return add({ QStringLiteral("change"), tid, group, quality, items, {} });
    }
    HResult onReadComplete(
        quint32 tid, quint32 group, HResult quality, HResult, const QList<ItemValue> &items) override
    {
        return add({ QStringLiteral("read"), tid, group, quality, items, {} });
    }
    HResult onWriteComplete(quint32 tid, quint32 group, HResult error, const QList<quint32> &handles,
        const QList<HResult> &errors) override
    {
        // A write completion brings handles and errors but no values, so each handle is wrapped in
        // an otherwise empty ItemValue. Entry i here belongs to entry i of errors.
        QList<ItemValue> items;
        for (quint32 h : handles)
            items.append(ItemValue { h, {}, 0, {}, S_OK });
        return add({ QStringLiteral("write"), tid, group, error, items, errors });
    }
    HResult onCancelComplete(quint32 tid, quint32 group) override
    {
        return add({ QStringLiteral("cancel"), tid, group, S_OK, {}, {} });
    }

    // Returns a copy taken under the lock, so a test can loop over it while other threads go on
    // appending. Two successive calls may therefore differ in length.
    QList<Call> calls() const
    {
        QMutexLocker locker(&m_lock);
        return m_calls;
    }
    int count() const { return int(calls().size()); }
    // The next call of that kind throws instead of being kept, as a faulty
    // sink would.
    void throwOnNext(const QString &kind, bool standard)
    {
        QMutexLocker locker(&m_lock);
        m_throwKind = kind;
        m_throwStandard = standard;
    }
    int thrown() const
    {
        QMutexLocker locker(&m_lock);
        return m_thrown;
    }
    // Waits up to ten seconds for at least n calls of whatever kind. Extra calls satisfy it too,
    // so a test that needs an exact number compares count() afterwards.
    bool waitFor(int n) const
    {
        return QTest::qWaitFor([&] { return count() >= n; }, 10000);
    }

private:
    // Common end of the four callbacks, run on whichever thread delivers them. The locker unlocks
    // on a throw as well, so the Sink stays usable after a simulated failure.
    HResult add(const Call &call)
    {
        QMutexLocker locker(&m_lock);
        if (call.kind == m_throwKind) {
            // Disarmed before throwing, so one throwOnNext() gives exactly one exception and the
            // next call of the same kind is recorded normally.
            m_throwKind.clear();
            ++m_thrown;
            if (m_throwStandard)
                throw std::runtime_error("sink failed");
            // An int does not derive from std::exception, so a handler for that type alone would
            // let it through and the process would terminate.
            throw 42;
        }
        m_calls.append(call);
        return S_OK;
    }
    mutable QMutex m_lock;
    QList<Call> m_calls;
    QString m_throwKind;
    bool m_throwStandard = true;
    int m_thrown = 0;
};

// A port whose opening waits until the test lets it go, so a request is
// still running when the client lets go of its group.
class GatedPort : public OPortBase
{
public:
    using OPortBase::OPortBase;
    // The gate is static because the document gets its ports from the factory and the test holds
    // no pointer to them. Permits left in either semaphore would reach the next test.
    static inline QSemaphore entered { 0 };
    static inline QSemaphore gate { 0 };
    static inline std::atomic<bool> gated { false };
    // Reports success without touching hardware. When gated, it signals entered before it blocks,
    // so a test that acquires entered knows a worker is inside. Clearing gated does not free a
    // thread already waiting; that takes a permit on gate.
    bool open() override
    {
        if (gated) {
            entered.release();
            gate.acquire();
        }
        return true;
    }
};

} // namespace

class tst_OpcGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Must stay the first test slot. Qt Test runs slots in declaration order, and the cancel ids
    // expected here come from a process-wide counter that an earlier asynchronous request would
    // have moved on.
    void asyncIdsStartAtOneAndTwo();
    void addItems_data();
    void addItems();
    void firstReportThenChangesOnly();
    void qualityChangeAlone();
    void inactiveGroup();
    void syncWrites_data();
    void syncWrites();
    void callbacksDisabled();
    void asyncReadAndWrite();
    void workerKeepsGroupAlive();
    void cancelledRequestIsNotCarriedOut();
    void exceptionKeepsServerRunning_data();
    void exceptionKeepsServerRunning();
    void clientHandlesAndRemoval();
    void enumerator();

private:
    std::shared_ptr<OpcGroup> group(bool active = true, quint32 rate = 10);
    // Returns the server handle, or 0 when the item was refused. The addItems test checks that an
    // accepted item gets a nonzero handle.
    quint32 add(const std::shared_ptr<OpcGroup> &g, const QString &id, quint32 clientHandle);
    void setStatus(const QString &text, quint16 quality = QualityGood);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CDoc> m_doc;
    std::shared_ptr<OpcServer> m_server;
};

// Qt Test runs this before each test function and each data row, so every row starts with the port
// offline and its tags at their initial values.
void tst_OpcGroup::init()
{
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    // The factory has to be in place before the settings write below creates com1, and the gate
    // has to be open, or that write would block in GatedPort::open() with nobody to release it.
    ODevice::setPortFactory([](const QString &name) { return std::make_shared<GatedPort>(name); });
    GatedPort::gated = false;
    m_doc = std::make_unique<CDoc>();
    QVERIFY(m_doc->onNewDocument());
    QVERIFY(clientWrite(*m_doc, QStringLiteral("Comm_Ports.Comm_Port_Settings"),
        QStringLiteral("Communications port = com1")));
    m_server = OpcServer::create();
}

void tst_OpcGroup::cleanup()
{
    // Order matters. The server goes first so that no new requests come in, then the pool is
    // drained while the document that owns it still exists, and the database and home outlive the
    // document that uses them.
    m_server.reset();
    m_doc->opcWorkers().waitForDone();
    m_doc.reset();
    ODevice::setPortFactory({});
    m_db.reset();
    m_home.reset();
}

std::shared_ptr<OpcGroup> tst_OpcGroup::group(bool active, quint32 rate)
{
    // Counts across the whole run, so names and client handles do not repeat within a server. The
    // first group is g1 with client handle 101.
    static quint32 n = 0;
    ++n;
    auto r = m_server->addGroup(
        QStringLiteral("g%1").arg(n), active, rate, 100 + n, {}, {}, LocaleSystemDefault);
    return std::static_pointer_cast<OpcGroup>(r.group);
}

quint32 tst_OpcGroup::add(const std::shared_ptr<OpcGroup> &g, const QString &id, quint32 clientHandle)
{
    const AddItemsResult r = g->addItems({ ItemDef { {}, id, true, clientHandle, VT_EMPTY } });
    return r.errors.value(0) == S_OK ? r.items.first().serverHandle : 0;
}

// Sets the tag directly, because Status is read-only to clients and a write through the group
// would give OPC_E_BADRIGHTS. Holding the lock over both setters keeps another thread that takes
// it from seeing the new text with the old quality.
void tst_OpcGroup::setStatus(const QString &text, quint16 quality)
{
    TagPtr status = m_doc->findItem(QStringLiteral("Comm_Ports.com1.Status"));
    TagValueLock lock;
    status->setValue(text);
    status->setQuality(quality);
}

void tst_OpcGroup::asyncIdsStartAtOneAndTwo()
{
    auto g = group();
    const quint32 h = add(g, QStringLiteral("Comm_Ports.com1.Status"), 1);
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    QCOMPARE(g->asyncRead(55, { h }).cancelId, 1u); // the process's first 2.0 request
    // The two interfaces number separately: the 2.0 calls yield cancel ids 1 and 2, while the 1.0
    // calls interleaved with them yield transaction ids 2 and 3.
    QCOMPARE(g->asyncRead10(0, SourceCache, { h }).transactionId, 2u); // the group's first 1.0 request
    QCOMPARE(g->refresh10(0, SourceCache).transactionId, 3u);
    QCOMPARE(g->asyncRead(56, { h }).cancelId, 2u);
    QCOMPARE(g->cancel2(999), E_FAIL);
    QList<quint32> tids;
    const auto completions = [&] {
        tids.clear();
        for (const Sink::Call &c : sink->calls()) {
            // Data changes sent by the update thread carry transaction id 0 and may arrive in
            // between, so they are left out.
            if (c.transactionId != 0)
                tids << c.transactionId;
        }
        // Workers may finish in another order than the requests were made, so the ids are sorted
        // before comparing. 2 and 3 were issued by the group, 55 and 56 chosen by the client.
        std::sort(tids.begin(), tids.end());
        return tids.size() >= 4;
    };
    QVERIFY(QTest::qWaitFor(completions, 10000));
    QCOMPARE(tids, (QList<quint32> { 2, 3, 55, 56 }));
}

void tst_OpcGroup::addItems_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<HResult>("error");
    QTest::addColumn<quint16>("type");
    QTest::addColumn<quint32>("rights");
    // Rights are a bit mask: 1 is Readable and 3 is Readable with Writeable. Several rows use a
    // different case from the tag's own spelling to show that item ids match without regard to
    // case.
    QTest::newRow("Server_ID") << "Comm_Ports.Server_ID" << S_OK << quint16(VT_I2) << quint32(3);
    QTest::newRow("settings") << "comm_ports.Comm_Port_Settings" << S_OK << quint16(VT_BSTR) << quint32(3);
    QTest::newRow("Status") << "Comm_Ports.com1.Status" << S_OK << quint16(VT_BSTR) << quint32(1);
    QTest::newRow("Abort_Job") << "COMM_PORTS.COM1.ABORT_JOB" << S_OK << quint16(VT_BOOL) << quint32(3);
    QTest::newRow("Load_Progress") << "Comm_Ports.com1.Load_Progress" << S_OK << quint16(VT_I2) << quint32(1);
    QTest::newRow("unknown") << "Comm_Ports.com1.Speed" << OPC_E_UNKNOWNITEMID << quint16(0) << quint32(0);
    // A port is a branch of the tree and has no value, so its path is refused just like an unknown
    // name. Type and rights must then be 0.
    QTest::newRow("group") << "Comm_Ports.com1" << OPC_E_UNKNOWNITEMID << quint16(0) << quint32(0);
}

void tst_OpcGroup::addItems()
{
    QFETCH(QString, id);
    QFETCH(HResult, error);
    QFETCH(quint16, type);
    QFETCH(quint32, rights);
    auto g = group();
    const AddItemsResult r = g->addItems({ ItemDef { {}, id, true, 1, VT_EMPTY } });
    // The call as a whole succeeds even when its single item is refused; the refusal shows only in
    // the item's own error.
    QCOMPARE(r.result, S_OK);
    QCOMPARE(r.errors, QList<HResult> { error });
    QCOMPARE(r.items.first().canonicalType, type);
    QCOMPARE(r.items.first().accessRights, rights);
    if (error == S_OK) {
        QVERIFY(r.items.first().serverHandle != 0);
        // An item in a group counts as one use of its tag. The use ends with the group, so both
        // the client's reference and the server are released before the count is checked again.
        QCOMPARE(m_doc->findItem(id)->useCount(), 1);
        g.reset();
        m_server.reset();
        QCOMPARE(m_doc->findItem(id)->useCount(), 0);
    }
}

void tst_OpcGroup::firstReportThenChangesOnly()
{
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    // Both items go in with one call so that the first report holds both. Two separate calls could
    // be split over two update passes.
    const AddItemsResult added
        = g->addItems({ ItemDef { {}, QStringLiteral("Comm_Ports.com1.Status"), true, 7, VT_EMPTY },
            ItemDef { {}, QStringLiteral("Comm_Ports.com1.Load_Progress"), true, 8, VT_EMPTY } });
    QCOMPARE(added.errors, (QList<HResult> { S_OK, S_OK }));
    QVERIFY(sink->waitFor(1));
    Sink::Call first = sink->calls().first();
    QCOMPARE(first.kind, QStringLiteral("change"));
    QCOMPARE(first.transactionId, 0u);
    QCOMPARE(first.items.size(), 2);
    QCOMPARE(first.items.at(0).value, QVariant(QStringLiteral("Off Line")));
    QCOMPARE(first.items.at(0).quality, quint16(QualityGood));
    QCOMPARE(first.master, S_OK);

    setStatus(QStringLiteral("Dialling"));
    QVERIFY(sink->waitFor(2));
    const Sink::Call second = sink->calls().at(1);
    // Load_Progress did not change, so only Status, client handle 7, is reported.
    QCOMPARE(second.items.size(), 1);
    QCOMPARE(second.items.first().clientHandle, 7u);
    QCOMPARE(second.items.first().value, QVariant(QStringLiteral("Dialling")));
    // Nothing in between: no report without a change.
    QCOMPARE(sink->count(), 2);
    QVERIFY(m_server->status().lastUpdateTime.isValid());
}

void tst_OpcGroup::qualityChangeAlone()
{
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    add(g, QStringLiteral("Comm_Ports.com1.Status"), 1);
    QVERIFY(sink->waitFor(1));
    // The text is the one the tag already has, so quality is the sole difference and must be
    // enough to cause a report.
    setStatus(QStringLiteral("Off Line"), QualityBad);
    QVERIFY(sink->waitFor(2));
    const Sink::Call c = sink->calls().at(1);
    QCOMPARE(c.items.first().quality, quint16(QualityBad));
    // One item of bad quality turns the master quality from S_OK to S_FALSE.
    QCOMPARE(c.master, S_FALSE);
}

void tst_OpcGroup::inactiveGroup()
{
    auto g = group(false);
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    const quint32 h = add(g, QStringLiteral("Comm_Ports.com1.Status"), 1);
    // A cache read of an inactive group still returns the current value but marks it out of
    // service. A device read ignores the active state and gives the tag's own quality.
    const ReadResult cache = g->read(SourceCache, { h });
    QCOMPARE(cache.items.first().quality, quint16(QualityOutOfService));
    QCOMPARE(cache.items.first().value, QVariant(QStringLiteral("Off Line")));
    QCOMPARE(g->read(SourceDevice, { h }).items.first().quality, quint16(QualityGood));
    // An inactive item of an active group reads out of service from the cache too.
    auto active = group();
    const quint32 h2 = add(active, QStringLiteral("Comm_Ports.com1.Status"), 1);
    QCOMPARE(active->setActiveState({ h2 }, false).errors, QList<HResult> { S_OK });
    QCOMPARE(active->read(SourceCache, { h2 }).items.first().quality, quint16(QualityOutOfService));
    active.reset();

    // Only the active flag is passed. Activating the group must bring the first report, which
    // inactivity had held back, and restore good quality to cache reads.
    const SetStateResult r = g->setState({}, true, {}, {}, {}, {});
    QVERIFY(r.result == S_OK || r.result == S_FALSE);
    QVERIFY(sink->waitFor(1));
    QCOMPARE(sink->calls().first().items.size(), 1);
    QCOMPARE(g->read(SourceCache, { h }).items.first().quality, quint16(QualityGood));
}

void tst_OpcGroup::syncWrites_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<HResult>("error");
    QTest::addColumn<QVariant>("readBack");
    // Written values are converted to the item's own type: the integer 1 becomes true for a
    // boolean, and a 32-bit 1 or the text "0" becomes a 16-bit integer.
    QTest::newRow("Abort_Job true") << "Comm_Ports.com1.Abort_Job" << QVariant::fromValue<qint16>(1) << S_OK
                                    << QVariant(true);
    QTest::newRow("HangUp_Redial 32-bit 1")
        << "Comm_Ports.com1.HangUp_Redial" << QVariant::fromValue<qint32>(1) << S_OK
        << QVariant::fromValue<qint16>(1);
    QTest::newRow("HangUp_Redial as text") << "Comm_Ports.com1.HangUp_Redial" << QVariant(QStringLiteral("0"))
                                           << S_OK << QVariant::fromValue<qint16>(0);
    QTest::newRow("Status refused") << "Comm_Ports.com1.Status" << QVariant(QStringLiteral("Dialling"))
                                    << OPC_E_BADRIGHTS << QVariant(QStringLiteral("Off Line"));
    QTest::newRow("Load_Progress refused")
        << "Comm_Ports.com1.Load_Progress" << QVariant::fromValue<qint16>(50) << OPC_E_BADRIGHTS
        << QVariant::fromValue<qint16>(0);
    // The refused rows read back 2, the value HangUp_Redial starts with, which shows that a failed
    // conversion leaves the tag alone. 70000 fails because a signed 16-bit integer ends at 32767.
    QTest::newRow("text into an integer refused")
        << "Comm_Ports.com1.HangUp_Redial" << QVariant(QStringLiteral("soon")) << OPC_E_BADTYPE
        << QVariant::fromValue<qint16>(2);
    QTest::newRow("out of range refused")
        << "Comm_Ports.com1.HangUp_Redial" << QVariant::fromValue<qint32>(70000) << OPC_E_BADTYPE
        << QVariant::fromValue<qint16>(2);
}

void tst_OpcGroup::syncWrites()
{
    QFETCH(QString, id);
    QFETCH(QVariant, written);
    QFETCH(HResult, error);
    QFETCH(QVariant, readBack);
    auto g = group();
    const quint32 h = add(g, id, 1);
    const Errors w = g->write({ h }, { written });
    QCOMPARE(w.result, S_OK);
    QCOMPARE(w.errors, QList<HResult> { error });
    // No wait is needed: a synchronous write has reached the tag by the time it returns.
    QCOMPARE(g->read(SourceCache, { h }).items.first().value, readBack);
    // A bad handle affects its own entry alone. The list of errors keeps the order of the handles,
    // so the unknown 12345 is answered at index 1.
    QCOMPARE(g->write({ h, 12345 }, { written, written }).errors.at(1), OPC_E_INVALIDHANDLE);
}

void tst_OpcGroup::callbacksDisabled()
{
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    add(g, QStringLiteral("Comm_Ports.com1.Status"), 1);
    QVERIFY(sink->waitFor(1));
    QCOMPARE(g->setEnable(false), S_OK);
    QVERIFY(!g->enable());
    // Taken before the tag changes, so a later time proves that the update thread has passed over
    // the change while callbacks were off.
    const QDateTime before = m_server->status().lastUpdateTime;
    setStatus(QStringLiteral("Dialling"));
    // The update thread has found the change once the last update time moves.
    QVERIFY(QTest::qWaitFor([&] { return m_server->status().lastUpdateTime > before; }, 10000));
    QCOMPARE(sink->count(), 1);
    QCOMPARE(g->setEnable(true), S_OK);
    const AsyncResult refresh = g->refresh2(SourceCache, 9);
    QCOMPARE(refresh.result, S_OK);
    QVERIFY(sink->waitFor(2));
    const Sink::Call c = sink->calls().at(1);
    // The second call is the refresh with id 9, not a report with id 0, so the change made while
    // disabled is not sent by enabling alone. The refresh delivers the value missed.
    QCOMPARE(c.transactionId, 9u);
    QCOMPARE(c.items.first().value, QVariant(QStringLiteral("Dialling")));
}

void tst_OpcGroup::asyncReadAndWrite()
{
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    const quint32 id = add(g, QStringLiteral("Comm_Ports.Server_ID"), 1);
    const quint32 status = add(g, QStringLiteral("Comm_Ports.com1.Status"), 2);
    QVERIFY(sink->waitFor(1));
    const AsyncResult w
        = g->asyncWrite(20, { id, status, 777 }, { QVariant::fromValue<qint16>(9), QStringLiteral("x"), 1 });
    // The call itself checks handles only, so 777 is refused here while the read-only Status is
    // still accepted. One refusal makes the overall result S_FALSE.
    QCOMPARE(w.errors, (QList<HResult> { S_OK, S_OK, OPC_E_INVALIDHANDLE }));
    QCOMPARE(w.result, S_FALSE);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const Sink::Call &c : sink->calls())
                if (c.kind == QLatin1String("write"))
                    return true;
            return false;
        },
        10000));
    for (const Sink::Call &c : sink->calls()) {
        if (c.kind != QLatin1String("write"))
            continue;
        QCOMPARE(c.transactionId, 20u);
        // The completion covers just the two accepted items, and the missing write right on Status
        // shows up here, when the write is carried out.
        QCOMPARE(c.errors, (QList<HResult> { S_OK, OPC_E_BADRIGHTS }));
        QCOMPARE(c.master, S_FALSE);
    }
    QCOMPARE(CDoc::serverId(), qint16(9));
    g->asyncRead(21, { id });
    Sink::Call read;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const Sink::Call &c : sink->calls()) {
                if (c.kind == QLatin1String("read") && c.transactionId == 21u) {
                    read = c;
                    return true;
                }
            }
            return false;
        },
        10000));
    // The completion carries the item read, whatever the update thread did meanwhile.
    QCOMPARE(read.items.size(), 1);
    QCOMPARE(read.items.first().clientHandle, 1u);
    QCOMPARE(read.items.first().value, QVariant::fromValue<qint16>(9));
    // The server id is static and would outlive this test's document.
    CDoc::setServerId(0);
}

void tst_OpcGroup::workerKeepsGroupAlive()
{
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    const quint32 h = add(g, QStringLiteral("Comm_Ports.Comm_Port_Settings"), 1);
    // The gate closes before the request is made and opens only after the checks, so the write is
    // certain to be in progress when the group is released.
    GatedPort::gated = true;
    g->asyncWrite(30, { h }, { QStringLiteral("Communications port = com1; Dial Prefix = 9") });
    QVERIFY(GatedPort::entered.tryAcquire(1, 10000));
    // The client lets go of everything while the port command still runs.
    std::weak_ptr<OpcGroup> watch = g;
    QCOMPARE(m_server->removeGroup(g->serverHandle(), false), S_OK);
    g.reset();
    // The client and the server have both let go, so the reference that remains belongs to the
    // running request. It must disappear once the port command ends.
    QVERIFY(!watch.expired());
    GatedPort::gate.release();
    QVERIFY(QTest::qWaitFor([&] { return watch.expired(); }, 10000));
    GatedPort::gated = false;
    // The completion still reaches the sink although the group was removed in the meantime, and
    // the settings written did take effect.
    QCOMPARE(sink->calls().last().kind, QStringLiteral("write"));
    QCOMPARE(sink->calls().last().errors, QList<HResult> { S_OK });
    QVERIFY(m_doc->findPort(QStringLiteral("com1"))->settings().dialPrefix == QLatin1String("9"));
}

void tst_OpcGroup::cancelledRequestIsNotCarriedOut()
{
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    const quint32 settings = add(g, QStringLiteral("Comm_Ports.Comm_Port_Settings"), 1);
    const quint32 id = add(g, QStringLiteral("Comm_Ports.Server_ID"), 2);
    // Every worker is taken by a port command (one runs, the others wait for
    // it), so the next request stays queued and can be cancelled.
    GatedPort::gated = true;
    // One request per worker fills the pool. Only one of them reaches open(), which is why a
    // single entered permit is awaited below.
    for (int i = 0; i < OpcWorkerPool::MaxWorkers; ++i)
        g->asyncWrite(100 + i, { settings }, { QStringLiteral("Communications port = com1") });
    QVERIFY(GatedPort::entered.tryAcquire(1, 10000));
    const AsyncResult queued = g->asyncWrite(500, { id }, { QVariant::fromValue<qint16>(99) });
    QCOMPARE(g->cancel2(queued.cancelId), S_OK);
    QCOMPARE(g->cancel2(queued.cancelId + 1000), E_FAIL);
    // Cleared before the permits are released, so port commands that start later skip the gate.
    // One permit per worker is enough for those that had already seen it closed.
    GatedPort::gated = false;
    GatedPort::gate.release(OpcWorkerPool::MaxWorkers);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const Sink::Call &c : sink->calls())
                if (c.kind == QLatin1String("cancel") && c.transactionId == 500u)
                    return true;
            return false;
        },
        20000));
    // Drains the pool before checking, so that a write carried out despite the cancel would have
    // had time to set 99 or to report transaction 500.
    m_doc->opcWorkers().waitForDone();
    QVERIFY(CDoc::serverId() != 99);
    for (const Sink::Call &c : sink->calls())
        QVERIFY(!(c.kind == QLatin1String("write") && c.transactionId == 500u));
    // The gate's leftover permits are not wanted by later tests.
    GatedPort::gate.tryAcquire(GatedPort::gate.available());
    GatedPort::entered.tryAcquire(GatedPort::entered.available());
}

void tst_OpcGroup::exceptionKeepsServerRunning_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("standard");
    // A data change goes out from the update thread, a read completion from
    // an asynchronous worker.
    QTest::newRow("update thread, std::exception") << "change" << true;
    QTest::newRow("update thread, other exception") << "change" << false;
    QTest::newRow("async worker, std::exception") << "read" << true;
    QTest::newRow("async worker, other exception") << "read" << false;
}

void tst_OpcGroup::exceptionKeepsServerRunning()
{
    QFETCH(QString, kind);
    QFETCH(bool, standard);
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    // Armed before the item is added, because the first data change can go out at once. With
    // "read" armed, data changes pass as usual.
    sink->throwOnNext(kind, standard);
    const quint32 h = add(g, QStringLiteral("Comm_Ports.com1.Status"), 1);
    if (kind == QLatin1String("read"))
        g->asyncRead(70, { h });
    QVERIFY(QTest::qWaitFor([&] { return sink->thrown() == 1; }, 10000));

    // The thread that threw goes on: the group still reports changes and
    // completes requests, and so does a group created afterwards.
    setStatus(QStringLiteral("Dialling"));
    // Looks for the new value instead of counting calls, since the report that threw was not
    // recorded and the number of calls differs between rows.
    const auto sawDialling = [&] {
        for (const Sink::Call &c : sink->calls())
            if (c.kind == QLatin1String("change") && !c.items.isEmpty()
                && c.items.last().value == QVariant(QStringLiteral("Dialling")))
                return true;
        return false;
    };
    QVERIFY(QTest::qWaitFor(sawDialling, 10000));
    // A fresh transaction id keeps this completion apart from request 70, the one that may have
    // thrown.
    g->asyncRead(71, { h });
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const Sink::Call &c : sink->calls())
                if (c.kind == QLatin1String("read") && c.transactionId == 71u)
                    return true;
            return false;
        },
        10000));
    auto other = group();
    auto otherSink = std::make_shared<Sink>();
    other->advise(otherSink);
    add(other, QStringLiteral("Comm_Ports.com1.Status"), 2);
    QVERIFY(otherSink->waitFor(1));
    QCOMPARE(sink->thrown(), 1);
}

void tst_OpcGroup::clientHandlesAndRemoval()
{
    auto g = group();
    auto sink = std::make_shared<Sink>();
    g->advise(sink);
    const quint32 h = add(g, QStringLiteral("Comm_Ports.com1.Status"), 1);
    QVERIFY(sink->waitFor(1));
    QCOMPARE(g->setClientHandles({ h }, { 42 }).errors, QList<HResult> { S_OK });
    setStatus(QStringLiteral("Dialling"));
    QVERIFY(sink->waitFor(2));
    // The new client handle applies from the next report on, while the server handle h stays valid
    // for later calls.
    QCOMPARE(sink->calls().at(1).items.first().clientHandle, 42u);
    QCOMPARE(g->removeItems({ h }).errors, QList<HResult> { S_OK });
    // Removal ends the handle's validity: a second removal and a read both answer
    // OPC_E_INVALIDHANDLE, and the tag's use count is back to 0.
    QCOMPARE(g->removeItems({ h }).errors, QList<HResult> { OPC_E_INVALIDHANDLE });
    QCOMPARE(g->removeItems({ 0 }).result, E_FAIL);
    QCOMPARE(m_doc->findItem(QStringLiteral("Comm_Ports.com1.Status"))->useCount(), 0);
    QCOMPARE(g->read(SourceCache, { h }).errors, QList<HResult> { OPC_E_INVALIDHANDLE });
    QCOMPARE(g->unadvise(999), E_FAIL);
}

void tst_OpcGroup::enumerator()
{
    auto g = group();
    add(g, QStringLiteral("comm_ports.com1.status"), 3);
    const quint32 h = add(g, QStringLiteral("Comm_Ports.com1.HangUp_Redial"), 4);
    QCOMPARE(g->setDatatypes({ h }, { VT_I4 }).errors, QList<HResult> { S_OK });
    const QList<ItemAttributes> list = g->itemAttributes();
    QCOMPARE(list.size(), 2);
    // The enumerator gives the tag's own short name in its own spelling, not the lower-case path
    // the client used. Items come in the order they were added.
    QCOMPARE(list.at(0).itemId, QStringLiteral("Status"));
    QCOMPARE(list.at(0).accessRights, quint32(Readable));
    // Requesting another type changes what the client is to receive, not the item: HangUp_Redial
    // remains a 16-bit integer underneath.
    QCOMPARE(list.at(1).requestedType, quint16(VT_I4));
    QCOMPARE(list.at(1).canonicalType, quint16(VT_I2));
    QCOMPARE(list.at(1).euType, 0u);
    const GroupState s = g->state();
    QCOMPARE(s.updateRate, 10u);
    QVERIFY(s.active);
    QCOMPARE(g->validateItems({}), E_NOTIMPL);
    QVERIFY(!g->isPublic());
    QCOMPARE(g->moveToPublic(), E_NOTIMPL);
}

// Runs with a QCoreApplication and so needs no display. The moc file is included because the test
// class is declared in this source file.
QTEST_GUILESS_MAIN(tst_OpcGroup)
#include "tst_OpcGroup.moc"
