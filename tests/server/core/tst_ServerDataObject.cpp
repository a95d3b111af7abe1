/*
 * Compares the streams and result codes of a group's data object with the expected bytes. Streams
 * reach a test in two ways: pushed ones are collected in m_received, from which nextStream() picks
 * by format and client handle, and others are fetched with getData(), which getDataUntilItems()
 * repeats until the items are there. writeServerItems() sets the values beforehand through a
 * separate group. The server, its item values and the list of received streams are shared by the
 * tests, while each test adds groups of its own and removes them when done.
 */
#include "ServerOnBus.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "platform/opc/OpcDBusTypes.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <array>

using namespace Opc;

namespace
{

// Fields of a stream, read here from the bytes as the layout puts them; a
// field past the end of a short stream reads as 0 (the tests compare sizes).
template<typename T> T field(const QByteArray &s, int offset)
{
    // Starts as zeros, so bytes past the end stay 0: a quint32 read at offset 2 of the four bytes
    // 01 02 03 04 gives 0x0403.
    std::array<uchar, sizeof(T)> bytes {};
    for (qsizetype i = 0; i < qsizetype(sizeof(T)); ++i) {
        if (offset + i < s.size())
            bytes[size_t(i)] = uchar(s.at(offset + i));
    }
    return qFromLittleEndian<T>(bytes.data());
}
quint32 u32(const QByteArray &s, int offset)
{
    return field<quint32>(s, offset);
}
quint16 u16(const QByteArray &s, int offset)
{
    return field<quint16>(s, offset);
}
quint64 u64(const QByteArray &s, int offset)
{
    return field<quint64>(s, offset);
}

// A 32-bit field as the stream holds it, in hexadecimal.
QByteArray le32(quint32 value)
{
    // Lowest byte first: 20 gives "14000000". Results can be joined with + into the hexadecimal
    // text of a whole stream.
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4).toHex();
}

// A VARIANT holding a string: type 8, nothing but zeros where the pointer
// would be, then the byte length, the UTF-16 characters and the terminator.
QByteArray bstrVariant(const QString &text)
{
    QByteArray bytes = QByteArray::fromHex("0800000000000000"
                                           "0000000000000000");
    char length[4];
    // Counts bytes and leaves out the terminator. For "77" it is 4, and the whole VARIANT takes 16
    // + 4 + 4 + 2 = 26 bytes.
    qToLittleEndian<quint32>(quint32(text.size() * 2), length);
    bytes.append(length, 4);
    for (QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    bytes.append(2, '\0');
    return bytes;
}

// Milliseconds since the epoch as a FILETIME.
quint64 fileTime(const QDateTime &time)
{
    // A FILETIME counts steps of 100 nanoseconds from the start of 1601, which is 11644473600
    // seconds before the Unix epoch. The shift is made in milliseconds, and each of these holds
    // 10000 steps; the epoch itself gives 116444736000000000.
    return quint64(time.toMSecsSinceEpoch() + 11644473600000LL) * 10000u;
}

// Sets the name and medium only. The other members keep their defaults, which dataAdvise() must
// accept for the tests below.
FormatEtc format(const QString &name, quint32 tymed = TymedHGlobal)
{
    FormatEtc f;
    f.format = name;
    f.tymed = tymed;
    return f;
}

// Keeps the format name beside the bytes, because one list takes the streams of all groups and
// formats, and the bytes do not tell which layout they have.
struct Received {
    QString format;
    QByteArray stream;
};

} // namespace

// The Data Access 1.0 data object of the real KorvelServer's groups, seen by
// a client on the server's own bus: every stream is checked field by field.
class tst_ServerDataObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dataChangeStreams_data();
    void dataChangeStreams();
    void requestedTypes_data();
    void requestedTypes();
    void valueTheStreamCannotHold();
    void asyncRequestsOfDataAccess10();
    void queryGetData_data();
    void queryGetData();
    void adviseResults_data();
    void adviseResults();

private:
    // Sets Server_ID and Comm_Port_Settings through a group of their own.
    void writeServerItems(const QVariant &serverId, const QString &settings);
    // Waits for the next stream of a format for a group, taking the streams
    // before it off the list.
    std::optional<QByteArray> nextStream(const QString &format, quint32 clientGroup, int groupOffset);
    QByteArray getDataUntilItems(OpcClient::OPCGroup *group, const FormatEtc &format, quint32 count);

    ServerOnBus m_server;
    // Filled by the handler connected in initTestCase(). Streams of an earlier test's group may
    // still be in it, so readers compare the client handle or clear the list first.
    QList<Received> m_received;
};

void tst_ServerDataObject::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    const QString failed = m_server.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    connect(&m_server.client(), &OpcClient::OPCServer::streamReceived, this,
        [this](const QString &f, const QByteArray &stream) {
            m_received.append(Received { f, stream });
        });
}

void tst_ServerDataObject::cleanupTestCase()
{
    QVERIFY(m_server.stop());
}

// The separate group keeps the handles and transaction numbers of the group under test untouched.
// A check that fails in here returns from this function only; the test is marked as failed, but
// the caller goes on.
void tst_ServerDataObject::writeServerItems(const QVariant &serverId, const QString &settings)
{
    OpcClient::OPCGroup *g = m_server.client().opcGroups()->add();
    QVERIFY(g);
    const auto items = g->opcItems()->addItems(
        { QStringLiteral("Comm_Ports.Server_ID"), QStringLiteral("Comm_Ports.Comm_Port_Settings") },
        { 1, 2 });
    QCOMPARE(items.errors, (QList<HResult> { S_OK, S_OK }));
    const Errors written = g->syncWrite(items.serverHandles, { serverId, settings });
    QCOMPARE(written.errors, (QList<HResult> { S_OK, S_OK }));
    QVERIFY(m_server.client().opcGroups()->remove(g->serverHandle()));
}

// The offset tells where the format keeps the client's group handle: 8 in data streams, which
// begin with their size, and 4 in write-complete streams, which do not. The result is empty if
// nothing fits within 10 seconds.
std::optional<QByteArray> tst_ServerDataObject::nextStream(
    const QString &f, quint32 clientGroup, int groupOffset)
{
    std::optional<QByteArray> found;
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            // Streams that do not fit are dropped for good, other formats included, so a test that
            // waits for two formats must ask for them in the order they arrive. Those behind the
            // match stay for the next call.
            while (!m_received.isEmpty() && !found) {
                const Received r = m_received.takeFirst();
                // The size is tested first, since u32() reads a missing field as 0, which could
                // pass for a handle.
                if (r.format == f && r.stream.size() >= groupOffset + 4
                    && u32(r.stream, groupOffset) == clientGroup)
                    found = r.stream;
            }
            return found.has_value();
        },
        10000);
    return found;
}

QByteArray tst_ServerDataObject::getDataUntilItems(
    OpcClient::OPCGroup *group, const FormatEtc &f, quint32 count)
{
    // The update thread marks the new items at its next cycle; until then
    // GetData answers with no items.
    QByteArray stream;
    [[maybe_unused]] const bool marked = QTest::qWaitFor(
        [&] {
            const DataResult r = group->getData(f);
            if (r.result != S_OK)
                return false;
            stream = r.stream;
            // 20 bytes is the group header, with the item count at offset 4.
            return stream.size() >= 20 && u32(stream, 4) == count;
        },
        10000);
    // After a timeout this is the last stream fetched, or empty if no fetch succeeded; the size
    // check in the caller then fails.
    return stream;
}

void tst_ServerDataObject::dataChangeStreams_data()
{
    QTest::addColumn<QString>("formatName");
    // Size of one item's header: client handle (4), offset of the value (4), quality (2) and two
    // zero bytes make 12, and a time stamp adds 8.
    QTest::addColumn<int>("itemHeader");
    QTest::newRow("without time stamps") << FormatData << 12;
    QTest::newRow("with time stamps") << FormatDataTime << 20;
}

void tst_ServerDataObject::dataChangeStreams()
{
    QFETCH(QString, formatName);
    QFETCH(int, itemHeader);
    // PortSettings::portName() finds no port in a text naming lpt1, and the server gives this one
    // back as written. The letters ö and ß would show up an encoding other than UTF-16.
    const QString settings = QStringLiteral("Communications port = lpt1; Größe");
    writeServerItems(QVariant::fromValue<qint16>(1234), settings);

    OpcClient::OPCGroup *g = m_server.client().opcGroups()->add();
    QVERIFY(g->setUpdateRate(20));
    // Connected before the items are added, so that the first update, which reports both, cannot
    // be missed.
    const AdviseResult advise = g->dataAdvise(format(formatName));
    QCOMPARE(advise.result, S_OK);
    QVERIFY(advise.cookie > 0);
    const auto items = g->opcItems()->addItems(
        { QStringLiteral("Comm_Ports.Server_ID"), QStringLiteral("Comm_Ports.Comm_Port_Settings") },
        { 11, 12 });
    QCOMPARE(items.errors, (QList<HResult> { S_OK, S_OK }));
    // Supplies the time stamps the stream has to carry, so no write may come between the two.
    const ReadResult read = g->syncRead(SourceCache, items.serverHandles);
    QCOMPARE(read.items.size(), 2);
    QCOMPARE(read.items.at(1).value.toString(), settings);

    // The first update reports both items.
    const std::optional<QByteArray> first = nextStream(formatName, g->clientHandle(), 8);
    QVERIFY(first);
    const QByteArray s = *first;
    // Where the values begin, after the group header and both item headers: 20 + 24 = 44 without
    // time stamps, 20 + 40 = 60 with them.
    const int values = 20 + 2 * itemHeader;
    const QByteArray text = bstrVariant(settings);
    QCOMPARE(s.size(), values + 16 + text.size());
    // The group header is five 32-bit fields: size of the whole stream, number of items, client
    // handle of the group, transaction and status.
    QCOMPARE(u32(s, 0), quint32(s.size()));
    QCOMPARE(u32(s, 4), 2u);
    QCOMPARE(u32(s, 8), g->clientHandle());
    QCOMPARE(u32(s, 12), 0u); // transaction
    QCOMPARE(u32(s, 16), 0u); // S_OK
    const int h1 = 20;
    const int h2 = 20 + itemHeader;
    QCOMPARE(u32(s, h1), 11u);
    QCOMPARE(u32(s, h1 + 4), quint32(values));
    QCOMPARE(u16(s, h1 + 8), quint16(192));
    QCOMPARE(u16(s, h1 + 10), quint16(0));
    QCOMPARE(u32(s, h2), 12u);
    // Offsets count from the start of the stream. The first value is a 16-byte VARIANT without
    // anything behind it, so the second lies 16 further on.
    QCOMPARE(u32(s, h2 + 4), quint32(values + 16));
    QCOMPARE(u16(s, h2 + 8), quint16(192));
    QCOMPARE(u16(s, h2 + 10), quint16(0));
    if (itemHeader == 20) {
        QCOMPARE(u64(s, h1 + 12), fileTime(read.items.at(0).timeStamp));
        QCOMPARE(u64(s, h2 + 12), fileTime(read.items.at(1).timeStamp));
    }
    // The type is in the first two bytes and the value starts at byte 8: 1234 is 0x04d2, stored as
    // d204.
    QCOMPARE(s.mid(values, 16).toHex(), QByteArray("0200000000000000d204000000000000")); // VT_I2 1234
    QCOMPARE(s.mid(values + 16).toHex(), text.toHex());

    // A change reports that item alone.
    writeServerItems(QVariant::fromValue<qint16>(77), settings);
    const std::optional<QByteArray> second = nextStream(formatName, g->clientHandle(), 8);
    QVERIFY(second);
    // The settings text was written again too, but with the same value, which is no change. One
    // item header and one 16-byte value remain: 48 bytes, or 56 with a time stamp.
    QCOMPARE(second->size(), 20 + itemHeader + 16);
    QCOMPARE(u32(*second, 0), quint32(second->size()));
    QCOMPARE(u32(*second, 4), 1u);
    QCOMPARE(u32(*second, 20), 11u);
    QCOMPARE(u32(*second, 24), quint32(20 + itemHeader));
    QCOMPARE(second->mid(20 + itemHeader).toHex(), QByteArray("02000000000000004d00000000000000"));

    QCOMPARE(g->dataUnadvise(advise.cookie), S_OK);
    // The group once had a connection, so the answer is that this one is unknown; a group that
    // never had any answers OLE_E_ADVISENOTSUPPORTED.
    QCOMPARE(g->dataUnadvise(advise.cookie), OLE_E_NOCONNECTION);
    QVERIFY(m_server.client().opcGroups()->remove(g->serverHandle()));
}

void tst_ServerDataObject::requestedTypes_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<QByteArray>("variant");
    // Server_ID 77 in each type the client may ask for.
    QTest::newRow("VT_I2") << quint16(VT_I2) << QByteArray("02000000000000004d00000000000000");
    QTest::newRow("VT_I4") << quint16(VT_I4) << QByteArray("03000000000000004d00000000000000");
    // 77 as a 32-bit float is 0x429a0000, stored lowest byte first from byte 8.
    QTest::newRow("VT_R4") << quint16(VT_R4) << QByteArray("040000000000000000009a4200000000");
    // 77 as a double is 0x4053400000000000 and fills bytes 8 to 15.
    QTest::newRow("VT_R8") << quint16(VT_R8) << QByteArray("05000000000000000000000000405340");
    // 77 is not zero and so becomes true, which a VARIANT holds as the 16-bit value ffff.
    QTest::newRow("VT_BOOL") << quint16(VT_BOOL) << QByteArray("0b00000000000000ffff000000000000");
    QTest::newRow("VT_BSTR") << quint16(VT_BSTR) << bstrVariant(QStringLiteral("77")).toHex();
}

void tst_ServerDataObject::requestedTypes()
{
    QFETCH(quint16, type);
    QFETCH(QByteArray, variant);
    writeServerItems(QVariant::fromValue<qint16>(77), QStringLiteral("x"));
    OpcClient::OPCGroup *g = m_server.client().opcGroups()->add();
    const auto items = g->opcItems()->addItems({ QStringLiteral("Comm_Ports.Server_ID") }, { 5 });
    // The typed lists give the call its signature auaq; a QVariantList would go out as av and not
    // fit the method.
    const QDBusMessage set
        = m_server.client().call(g->path(), OpcDBus::GroupInterface, QStringLiteral("SetDatatypes"),
            { QVariant::fromValue(items.serverHandles), QVariant::fromValue(QList<quint16> { type }) });
    QCOMPARE(set.arguments().value(0).toInt(), S_OK);
    const QByteArray s = getDataUntilItems(g, format(FormatData), 1);
    // 32 is the group header and one item header without time stamp, 20 + 12. The expected column
    // is hexadecimal, two digits to a byte, hence the division.
    QCOMPARE(s.size(), 32 + variant.size() / 2);
    QCOMPARE(u32(s, 0), quint32(s.size()));
    QCOMPARE(u32(s, 20), 5u);
    QCOMPARE(u32(s, 24), 32u);
    QCOMPARE(s.mid(32).toHex(), variant);
    QVERIFY(m_server.client().opcGroups()->remove(g->serverHandle()));
}

void tst_ServerDataObject::valueTheStreamCannotHold()
{
    writeServerItems(QVariant::fromValue<qint16>(9), QStringLiteral("Communications port = lpt1"));
    // Takes out streams left by earlier tests before this group starts to receive.
    m_received.clear();
    OpcClient::OPCGroup *g = m_server.client().opcGroups()->add();
    QVERIFY(g->setUpdateRate(20));
    QCOMPARE(g->dataAdvise(format(FormatData)).result, S_OK);
    // The settings text asked for as a 16-bit integer: no VARIANT can hold it.
    const auto items = g->opcItems()->addItems(
        { QStringLiteral("Comm_Ports.Server_ID"), QStringLiteral("Comm_Ports.Comm_Port_Settings") },
        { 1, 2 });
    // Changes the type of the second item only; Server_ID could be sent throughout.
    const auto setTypes = [&](quint16 type) {
        return m_server.client().call(g->path(), OpcDBus::GroupInterface, QStringLiteral("SetDatatypes"),
            { QVariant::fromValue(QList<quint32> { items.serverHandles.at(1) }),
                QVariant::fromValue(QList<quint16> { type }) });
    };
    QCOMPARE(setTypes(VT_I2).arguments().value(0).toInt(), S_OK);
    // Before the update thread has marked the items, GetData succeeds with none of them, so the
    // failure has to be waited for.
    QVERIFY(QTest::qWaitFor([&] { return g->getData(format(FormatData)).result == E_FAIL; }, 30000));
    // The failed calls above must leave the changes pending: the other format still finds a value
    // it cannot hold.
    QCOMPARE(g->getData(format(FormatDataTime)).result, E_FAIL);

    // Once the client asks for text, both changes are still there: no half
    // stream took one of them, whichever way they now arrive.
    QCOMPARE(setTypes(VT_BSTR).arguments().value(0).toInt(), S_OK);
    writeServerItems(QVariant::fromValue<qint16>(10), QStringLiteral("Communications port = lpt1"));
    QList<QByteArray> streams;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const Received &r : std::as_const(m_received)) {
                // FormatData is the only format this group is connected for, so its streams all
                // hold the client handle at offset 8.
                if (u32(r.stream, 8) == g->clientHandle())
                    streams << r.stream;
            }
            m_received.clear();
            return !streams.isEmpty();
        },
        30000));
    QCOMPARE(u32(streams.first(), 4), 2u);
    QCOMPARE(u32(streams.first(), 20), 1u);
    // Without time stamps the item headers lie at 20 and 32. The values then start at 20 + 24 =
    // 44, and the text follows the 16 bytes of Server_ID at 60.
    QCOMPARE(u32(streams.first(), 32), 2u);
    // The first stream may have left before the new Server_ID was written
    // (the type change alone reports the items): either value, both items.
    const QByteArray serverId = streams.first().mid(44, 16).toHex();
    QVERIFY2(serverId == QByteArray("02000000000000000900000000000000")
            || serverId == QByteArray("02000000000000000a00000000000000"),
        serverId.constData());
    QCOMPARE(
        streams.first().mid(60).toHex(), bstrVariant(QStringLiteral("Communications port = lpt1")).toHex());
    QVERIFY(m_server.client().opcGroups()->remove(g->serverHandle()));
}

void tst_ServerDataObject::asyncRequestsOfDataAccess10()
{
    m_received.clear();
    OpcClient::OPCGroup *g = m_server.client().opcGroups()->add();
    // The group gets two connections, and each request names the cookie of the one that is to
    // receive its answer: writes for the write, data for the read.
    const AdviseResult writes = g->dataAdvise(format(FormatWriteComplete));
    const AdviseResult data = g->dataAdvise(format(FormatDataTime));
    QCOMPARE(writes.result, S_OK);
    QCOMPARE(data.result, S_OK);
    const auto items = g->opcItems()->addItems(
        { QStringLiteral("Comm_Ports.Server_ID"), QStringLiteral("Comm_Ports.Comm_Port_Settings") },
        { 21, 22 });
    const AsyncResult write = g->asyncWrite10(writes.cookie, items.serverHandles,
        { QVariant::fromValue<qint16>(55), QStringLiteral("Communications port = lpt2") });
    QCOMPARE(write.result, S_OK);
    QCOMPARE(write.errors, (QList<HResult> { S_OK, S_OK }));
    // The group's first Data Access 1.0 request.
    QCOMPARE(write.transactionId, 2u);
    // This format has no size in front, so the group handle is at 4 and not at 8.
    const std::optional<QByteArray> complete = nextStream(FormatWriteComplete, g->clientHandle(), 4);
    QVERIFY(complete);
    // Count, group, transaction, status; then each item's handle and error.
    QCOMPARE(complete->toHex(),
        le32(2) + le32(g->clientHandle()) + le32(2) + le32(0) + le32(21) + le32(0) + le32(22) + le32(0));

    const AsyncResult readBack = g->asyncRead10(data.cookie, SourceDevice, items.serverHandles);
    QCOMPARE(readBack.result, S_OK);
    QCOMPARE(readBack.transactionId, 3u);
    // Data changes of the update thread (transaction 0) may come first.
    QByteArray completion;
    // Ends with the stream of transaction 3, or fails once nextStream() has waited 10 seconds in
    // vain.
    for (;;) {
        const std::optional<QByteArray> next = nextStream(FormatDataTime, g->clientHandle(), 8);
        QVERIFY(next);
        if (u32(*next, 12) == 3u) {
            completion = *next;
            break;
        }
    }
    const QByteArray *s = &completion;
    const ReadResult read = g->syncRead(SourceDevice, items.serverHandles);
    // Keyed by client handle, so the order of the items in the stream does not matter.
    QHash<quint32, QByteArray> byClient;
    for (quint32 i = 0; i < u32(*s, 4); ++i) {
        const int header = 20 + 20 * int(i);
        const int offset = int(u32(*s, header + 4));
        // No length is stored, so a value ends where the next one begins. With Server_ID first,
        // its header is at 20 and its value at 60; header + 24 = 44 is the offset field of the
        // second header and holds 76, which leaves 16 bytes. The last item takes everything to the
        // end, which is what -1 asks of mid().
        byClient.insert(
            u32(*s, header), s->mid(offset, i + 1 < u32(*s, 4) ? int(u32(*s, header + 24)) - offset : -1));
        QCOMPARE(u16(*s, header + 8), quint16(192));
    }
    // 55 is 0x37, the value written above.
    QCOMPARE(byClient.value(21).toHex(), QByteArray("02000000000000003700000000000000"));
    QCOMPARE(byClient.value(22).toHex(), bstrVariant(QStringLiteral("Communications port = lpt2")).toHex());
    QCOMPARE(read.items.at(0).value, QVariant::fromValue<qint16>(55));

    // Without a connection number nothing is sent for a request.
    QCOMPARE(g->refresh10(999, SourceCache).transactionId, 4u);
    QVERIFY(m_server.client().opcGroups()->remove(g->serverHandle()));
}

void tst_ServerDataObject::queryGetData_data()
{
    QTest::addColumn<QString>("formatName");
    QTest::addColumn<quint32>("tymed");
    QTest::addColumn<HResult>("query");
    QTest::addColumn<HResult>("getData");
    QTest::newRow("data, global memory") << FormatData << 1u << S_OK << S_OK;
    QTest::newRow("data with time, global memory") << FormatDataTime << 1u << S_OK << S_OK;
    // A write completion can be advised, as the test above does, but not fetched: it answers a
    // request and is no state of the group.
    QTest::newRow("write complete, global memory")
        << FormatWriteComplete << 1u << DV_E_FORMATETC << DV_E_FORMATETC;
    QTest::newRow("another format") << QStringLiteral("CF_TEXT") << 1u << DV_E_FORMATETC << DV_E_FORMATETC;
    QTest::newRow("data, file") << FormatData << 2u << DV_E_TYMED << DV_E_TYMED;
    QTest::newRow("data with time, stream") << FormatDataTime << 4u << DV_E_TYMED << DV_E_TYMED;
    // The same format gave DV_E_FORMATETC with global memory, so here the medium decides before
    // the format does.
    QTest::newRow("write complete, storage") << FormatWriteComplete << 8u << DV_E_TYMED << DV_E_TYMED;
}

void tst_ServerDataObject::queryGetData()
{
    QFETCH(QString, formatName);
    QFETCH(quint32, tymed);
    QFETCH(HResult, query);
    QFETCH(HResult, getData);
    OpcClient::OPCGroup *g = m_server.client().opcGroups()->add();
    QCOMPARE(g->queryGetData(format(formatName, tymed)), query);
    const DataResult r = g->getData(format(formatName, tymed));
    QCOMPARE(r.result, getData);
    if (getData == S_OK) {
        // A group without items: the header alone.
        QCOMPARE(r.stream.toHex(), le32(20) + le32(0) + le32(g->clientHandle()) + le32(0) + le32(0));
    }
    QVERIFY(m_server.client().opcGroups()->remove(g->serverHandle()));
}

void tst_ServerDataObject::adviseResults_data()
{
    QTest::addColumn<bool>("targetDevice");
    QTest::addColumn<quint32>("aspect");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<quint32>("tymed");
    QTest::addColumn<HResult>("expected");
    // The one accepted combination. Each row below departs from it in a single member, so a
    // refusal can be put down to that member.
    QTest::newRow("content, index -1, global memory") << false << 1u << -1 << 1u << S_OK;
    QTest::newRow("thumbnail") << false << 2u << -1 << 1u << E_FAIL;
    QTest::newRow("target device") << true << 1u << -1 << 1u << E_FAIL;
    QTest::newRow("index 0") << false << 1u << 0 << 1u << E_FAIL;
    QTest::newRow("file") << false << 1u << -1 << 2u << E_FAIL;
}

void tst_ServerDataObject::adviseResults()
{
    QFETCH(bool, targetDevice);
    QFETCH(quint32, aspect);
    QFETCH(qint32, index);
    QFETCH(quint32, tymed);
    QFETCH(HResult, expected);
    OpcClient::OPCGroup *g = m_server.client().opcGroups()->add();
    QList<OpcClient::OPCGroup::Advise> advises;
    // No holder until the first advise.
    QCOMPARE(g->enumDataAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
    QCOMPARE(g->dataUnadvise(1), OLE_E_ADVISENOTSUPPORTED);

    FormatEtc f = format(FormatDataTime, tymed);
    f.targetDevice = targetDevice;
    f.aspect = aspect;
    f.index = index;
    // The 2 is the advise flags, which the enumeration below has to give back unchanged.
    const AdviseResult advise = g->dataAdvise(f, 2);
    QCOMPARE(advise.result, expected);
    if (expected != S_OK) {
        // A refused advise may not create the holder either, so the answer is the same as before
        // it.
        QCOMPARE(g->enumDataAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
    } else {
        QCOMPARE(g->enumDataAdvise(&advises), S_OK);
        QCOMPARE(advises.size(), 1);
        QCOMPARE(advises.first().format, f);
        QCOMPARE(advises.first().advf, 2u);
        QCOMPARE(advises.first().sinkPath, m_server.client().sinkPath());
        QCOMPARE(advises.first().connection, advise.cookie);
        // Now that a holder exists, an unknown number gets another error than at the start of the
        // test. The real connection must survive this, as the next line shows.
        QCOMPARE(g->dataUnadvise(advise.cookie + 1), OLE_E_NOCONNECTION);
        QCOMPARE(g->dataUnadvise(advise.cookie), S_OK);
        // The holder outlives its last connection: the list is empty, but asking for it succeeds.
        QCOMPARE(g->enumDataAdvise(&advises), S_OK);
        QVERIFY(advises.isEmpty());
    }
    QVERIFY(m_server.client().opcGroups()->remove(g->serverHandle()));
}

QTEST_GUILESS_MAIN(tst_ServerDataObject)
#include "tst_ServerDataObject.moc"
