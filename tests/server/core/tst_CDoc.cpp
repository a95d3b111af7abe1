/*
 * Takes CDoc through its life in a temporary program folder: a first start that writes
 * KorvelServer.kvs, client writes that add, change or delete ports, and a later open that reads
 * the file back. The port tests put a command into the settings item under TagValueLock, let
 * onClientWrite() handle it once the lock is released, and read the answer from the same item.
 * Expected bytes are put together by small little-endian helpers, which also supply the damaged
 * files. Server_ID, port factory and message presenter are static state, so init() sets them
 * before every test.
 */
#include "ClientWrite.h"
#include "platform/opc/OpcVariant.h"
#include "server/core/ArchiveError.h"
#include "server/core/CDoc.h"
#include "server/core/ServerMessageBox.h"
#include "server/core/TagValueLock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <sys/stat.h>

using namespace Opc;

namespace
{

// A port whose line can be told to fail, standing in for the serial port
// that the panel link adds (the core cannot link it).
class LinePort : public OPortBase
{
public:
    using OPortBase::OPortBase;
    // Both are static because the ports are made by the factory inside ODevice: a test has no port
    // object to set up before its first open().
    static inline bool failOpen = false;
    static inline int opened = 0;
    bool open() override
    {
        // Counted before the result is known, so a failed attempt counts as well.
        ++opened;
        return !failOpen;
    }
};

// Words and double words are written low byte first whatever the host's order, so w(0x8002) is 02
// 80.
QByteArray w(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}
QByteArray dw(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
QByteArray real(double d)
{
    // The double's bits are copied into an integer of the same size, so that the byte order can be
    // set without changing the value.
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    char b[8];
    qToLittleEndian(bits, b);
    return QByteArray(b, 8);
}
QByteArray str(const char *s)
{
    // The length takes one byte, which is enough for the short texts used here. An empty text is a
    // single zero byte.
    return QByteArray(1, char(std::strlen(s))) + QByteArray(s);
}
QByteArray newClass(const char *name, quint16 schema)
{
    // A class met for the first time is written as the mark 0xFFFF, its schema, the length of its
    // name and the name without a terminator. newClass("CDoc", 3) is FF FF 03 00 04 00 43 44 6F
    // 63, ten bytes.
    return w(0xFFFF) + w(schema) + w(quint16(std::strlen(name))) + QByteArray(name);
}
QByteArray scaling()
{
    // Always 59 bytes: five reals of 8, an empty text of 1, 16 zero bytes and a word of 2.
    return real(0) + real(0) + real(10.0) + real(0) + real(1000.0) + str("") + QByteArray(16, '\0') + w(0);
}

// The document a first start writes, byte by byte.
QByteArray firstDocument()
{
    // Classes and objects share one running count, which the numbers in the comments follow. A
    // later use of a class is written as 0x8000 plus its number: 0x8006 is OKorvelServerTag again,
    // 0x8008 OTag and 0x8009 OAnalogData. Anything inserted early therefore shifts all later
    // references.
    return newClass("CDoc", 3) + w(1) + w(0) + w(0) // CDoc 1, value, Server_ID, no ports
        + newClass("OTagGroup", 1) + str("Group") + str("") + w(1) + w(0) + w(1) // OTagGroup 2: root
        + newClass("ODevice", 1) + dw(0) + dw(0) // class 3, object 4
        + newClass("ODeviceParams", 1) + w(0x8002) // ODeviceParams 5
        + str("Comm_Ports") + str("") + w(1) + w(2) // two tags
        + newClass("OKorvelServerTag", 1) + w(0) + w(0) + w(0) + w(1) // class 6, object 7
        + newClass("OTag", 1) + str("Comm_Port_Settings") + str("") + dw(0) + w(8) + dw(1) // OTag 8
        + newClass("OAnalogData", 2) + scaling() // OAnalogData 9
        + w(0x8006) + w(7) + w(0) + w(0) + w(1) // object 10
        + w(0x8008) + str("Server_ID") + str("") + dw(0) + w(2) + dw(1) + w(0x8009) + scaling()
        + w(0); // no port groups
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, so a missing document shows up as a failed
    // comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_CDoc : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartBytes();
    void roundTripThreePortsAndServerId();
    void documentIsPrivate();
    void trailingBytesWarnedAndKept();
    void unreadableDocument_data();
    void unreadableDocument();
    void missingUdl();
    void openDatabase_data();
    void openDatabase();
    void everyTruncationRefused();
    void damagedBytesRefusedOrRead();
    void findItem_data();
    void findItem();
    void rights_data();
    void rights();
    void addPort();
    void portGroupsSorted();
    void deletePort();
    void deleteBusyPort();
    void deleteNeedsDeleteWord();
    void refusedCommands_data();
    void refusedCommands();
    void failedReopenLeavesPortUsable();
    void failedOpenOfNewPortCreatesNothing();
    void busyPortKeepsSettings();
    void serverIdWriteSaved();
    void applyDefaultsAfterLoad();

private:
    QString write(CDoc &doc, const QString &value, bool *ok = nullptr);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    QStringList m_messages;
};

void tst_CDoc::init()
{
    // The database is made inside the home folder, so the home comes first here and goes last in
    // cleanup().
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_messages.clear();
    // Messages are collected instead of shown, and each is answered with OK, so a test can count
    // them and never waits for a user.
    ServerMessageBox::setPresenter(
        [this](ServerMessageBox::Icon, const QString &, const QString &text, ServerMessageBox::Buttons) {
            m_messages << text;
            return ServerMessageBox::AnswerOk;
        });
    LinePort::failOpen = false;
    LinePort::opened = 0;
    ODevice::setPortFactory([](const QString &name) { return std::make_shared<LinePort>(name); });
    // Server_ID belongs to the class, not to a document, and would otherwise carry over from the
    // test before.
    CDoc::setServerId(0);
}

void tst_CDoc::cleanup()
{
    ODevice::setPortFactory({});
    // The presenter holds this test object, so it is taken away before the object can go.
    ServerMessageBox::setPresenter({});
    m_db.reset();
    m_home.reset();
}

QString tst_CDoc::write(CDoc &doc, const QString &value, bool *ok)
{
    // The settings item takes commands for all ports; the port is named in the value itself.
    TagPtr tag = doc.findItem(QStringLiteral("Comm_Ports.Comm_Port_Settings"));
    {
        TagValueLock lock;
        tag->setValue(value);
    }
    // The lock is released before the write is handled and taken again below to read the answer.
    const bool accepted = tag->onClientWrite();
    if (ok)
        *ok = accepted;
    TagValueLock lock;
    // The server replaces the written command with its answer. A command refused as malformed
    // leaves the written text in place.
    return tag->value().toString();
}

void tst_CDoc::firstStartBytes()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    QVERIFY(doc.isDatabaseOpen());
    const QByteArray bytes = readFile(m_home->filePath(QStringLiteral("KorvelServer.kvs")));
    // Compared as spaced hex text, so a failure prints readable bytes.
    QCOMPARE(bytes.toHex(' '), firstDocument().toHex(' '));
    QCOMPARE(doc.serialize(), firstDocument());
    QVERIFY(m_messages.isEmpty());
}

void tst_CDoc::documentIsPrivate()
{
    const auto modeOf = [](const QString &path) {
        struct stat info {
        };
        // The mask drops the file type and keeps the permission bits. A failed stat gives -1,
        // which equals no mode.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    // With the umask at 0 nothing is taken from the mode the server asks for, so 0600 below is the
    // server's own choice and not the environment's.
    const mode_t umaskBefore = ::umask(0);
    {
        CDoc doc;
        QVERIFY(doc.onNewDocument());
    }
    ::umask(umaskBefore);
    QCOMPARE(modeOf(CDoc::documentPath()), 0600);
    // A document an office has shared with its group stays shared when saved.
    QVERIFY(::chmod(QFile::encodeName(CDoc::documentPath()).constData(), 0640) == 0);
    CDoc doc;
    QVERIFY(doc.onOpenDocument(CDoc::documentPath()));
    QVERIFY(doc.saveConfiguration());
    QCOMPARE(modeOf(CDoc::documentPath()), 0640);
}

void tst_CDoc::trailingBytesWarnedAndKept()
{
    {
        CDoc doc;
        QVERIFY(doc.onNewDocument());
    }
    QByteArray bytes = readFile(CDoc::documentPath());
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. Two bytes and "tail" make the 6 that the warning names.
    bytes.append("\x00\x01tail", 6);
    {
        QFile file(CDoc::documentPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Besides keeping the warning out of the output, this makes the test fail if the warning does
    // not come. The path is escaped since its dots would match any character.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QRegularExpression::escape(CDoc::documentPath())
            + QStringLiteral(" holds 6 bytes after the end of the document")));
    CDoc doc;
    QVERIFY(doc.onOpenDocument(CDoc::documentPath()));
    QVERIFY(m_messages.isEmpty());
    // The extra bytes are not part of the document, so a save would leave them out; opening alone
    // leaves the file untouched.
    QCOMPARE(doc.serialize(), firstDocument());
    QCOMPARE(readFile(CDoc::documentPath()), bytes);
}

void tst_CDoc::roundTripThreePortsAndServerId()
{
    QByteArray saved;
    {
        CDoc doc;
        QVERIFY(doc.onNewDocument());
        // The ports are added out of name order, so that the checks below can tell the order of
        // adding from a sorted one.
        write(doc,
            QStringLiteral(
                "Communications port = com2;Initialization String=&F&D2S7=150S0=0%C0;Dial Suffix=,@#999"));
        write(doc, QStringLiteral("Communications port = com1; Parity = even; Stop Bits = 2"));
        write(doc,
            QStringLiteral(
                "Communications port = com10; DTE to DCE baud rate = 2400; Incoming Phone Number = 555"));
        // The item is named in lower case and still found. This is the last write, so the file
        // read next has to hold the ports and the Server_ID.
        QVERIFY(clientWrite(doc, QStringLiteral("comm_ports.server_id"), QVariant::fromValue<qint16>(321)));
        saved = readFile(CDoc::documentPath());
        QCOMPARE(saved, doc.serialize());
    }
    // Cleared so that the 321 below can only come from the file.
    CDoc::setServerId(0);
    CDoc doc;
    QVERIFY(doc.onOpenDocument(CDoc::documentPath()));
    QCOMPARE(CDoc::serverId(), qint16(321));
    QCOMPARE(doc.serialize(), saved);
    const QList<PortPtr> ports = doc.ports();
    QCOMPARE(ports.size(), 3);
    QCOMPARE(ports.at(0)->name(), QStringLiteral("com2")); // order of adding
    QCOMPARE(ports.at(1)->name(), QStringLiteral("com1"));
    QCOMPARE(ports.at(2)->name(), QStringLiteral("com10"));
    QCOMPARE(ports.at(0)->settings().dialSuffix, QStringLiteral(",@#999"));
    // Settings are kept as codes, not as the written text: "even" became 2 and, for com10, a rate
    // of 2400 became 5.
    QCOMPARE(ports.at(1)->settings().parityCode, quint16(2));
    QCOMPARE(ports.at(2)->settings().baudCode, quint16(5));
    for (const PortPtr &port : ports) {
        // Each loaded port has to be joined again to the tag group of its name, with that group's
        // seven items.
        QVERIFY(port->tagGroup());
        QCOMPARE(port->tagGroup()->name(), port->name());
        QCOMPARE(port->tagGroup()->tags().size(), 7);
    }
    QVERIFY(m_messages.isEmpty());
}

void tst_CDoc::unreadableDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = firstDocument();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << good.left(good.size() - 3);
    QTest::newRow("text file") << QByteArray("[settings]\ncom1=on\n");
    // Only the first class name differs; the rest of the document follows unchanged after the ten
    // bytes that name CDoc.
    QTest::newRow("unknown class") << newClass("CView", 1) + good.mid(newClass("CDoc", 3).size());
    QByteArray hugeCount = good;
    // The root's sub-group count claims 0xFFFF... elements.
    const int at = newClass("CDoc", 3).size() + 6 + newClass("OTagGroup", 1).size() + 6 + 1 + 2 + 2;
    hugeCount.replace(at, 2, w(0xFFFF) + dw(0x7FFFFFFF));
    QTest::newRow("count past the end") << hugeCount;
    QByteArray longText = good;
    // Offset 10 + 6 + 15 = 31 is the length byte of "Group", 5. Three bytes take its place, so the
    // text claims a length that the file cannot supply.
    longText.replace(
        newClass("CDoc", 3).size() + 6 + newClass("OTagGroup", 1).size(), 1, QByteArray("\xFF\xF0\xFF", 3));
    QTest::newRow("text past the end") << longText;
    QByteArray backRef = good;
    // The second tag began with a reference to its class, 0x8006. A number without the high bit
    // refers to an object instead, here number 7, the first tag.
    backRef.replace(backRef.indexOf(w(0x8006) + w(7)), 2, w(0x0007)); // the tag object again
    QTest::newRow("one tag listed twice") << backRef;
}

void tst_CDoc::unreadableDocument()
{
    QFETCH(QByteArray, bytes);
    QFile f(CDoc::documentPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    CDoc doc;
    QVERIFY(!doc.onOpenDocument(CDoc::documentPath()));
    // One message for each refused file, and it has to name the file.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QLatin1String("KorvelServer.kvs")), qPrintable(m_messages.first()));
    // A failed open leaves no half-read device behind.
    QVERIFY(!doc.commPorts());
    QVERIFY(doc.ports().isEmpty());
    // The file is left as it was.
    QCOMPARE(readFile(CDoc::documentPath()), bytes);
}

// Three ports and a Server_ID, as bytes.
static QByteArray threePortDocument(
    tst_CDoc *, CDoc &doc, const std::function<QString(CDoc &, const QString &)> &write)
{
    // The test's write() is private, so it is handed in as a function. The three ports differ in
    // their settings, which gives the byte tests more than one repeated pattern to work on.
    write(doc, QStringLiteral("Communications port = com1; Dial Prefix = 9"));
    write(doc, QStringLiteral("Communications port = com2"));
    write(doc, QStringLiteral("Communications port = com3; Parity = odd"));
    return doc.serialize();
}

void tst_CDoc::everyTruncationRefused()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    const QByteArray bytes
        = threePortDocument(this, doc, [this](CDoc &d, const QString &v) { return write(d, v); });
    // Starts at the empty file and stops one byte short of the whole, so not even the last byte
    // may be missing without notice.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        CDoc reader;
        bool refused = false;
        try {
            reader.load(bytes.left(n));
        } catch (const ArchiveError &) {
            refused = true;
        }
        QVERIFY2(refused, qPrintable(QStringLiteral("accepted %1 of %2 bytes").arg(n).arg(bytes.size())));
        // The document must stay empty even when the cut comes after one or two complete ports.
        QVERIFY(reader.ports().isEmpty());
    }
    CDoc reader;
    // The whole file is accepted, which shows that the refusals above come from the cut and not
    // from the document.
    reader.load(bytes);
    QCOMPARE(reader.serialize(), bytes);
}

void tst_CDoc::damagedBytesRefusedOrRead()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    const QByteArray bytes
        = threePortDocument(this, doc, [this](CDoc &d, const QString &v) { return write(d, v); });
    // Every byte set to each of a few telling values: the reader either
    // refuses the file or reads a document it can write again.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        // These are the edges of a signed and an unsigned byte. Where a byte already has the
        // value, the undamaged document is read, which is allowed.
        for (char value : { char(0x00), char(0x7F), char(0x80), char(0xFF) }) {
            QByteArray damaged = bytes;
            damaged[at] = value;
            CDoc reader;
            try {
                reader.load(damaged);
            } catch (const ArchiveError &) {
                // A refusal has to come without leftovers, however far the reader had got.
                QVERIFY(reader.ports().isEmpty());
                QVERIFY(!reader.commPorts());
                continue;
            }
            CDoc again;
            again.load(reader.serialize());
            // The result is compared with what the reader wrote and not with the damaged bytes, as
            // an accepted file need not be written back byte for byte. What counts is that a
            // second reading and writing changes nothing more.
            QCOMPARE(again.serialize(), reader.serialize());
        }
    }
}

void tst_CDoc::missingUdl()
{
    QFile::remove(m_home->filePath(QStringLiteral("panels.udl")));
    CDoc doc;
    QVERIFY(!doc.onNewDocument());
    // The whole list is compared, so there is exactly one message and it has no second line with a
    // reason.
    QCOMPARE(m_messages, QStringList { QStringLiteral("Error in opening panels.udl.") });
}

void tst_CDoc::openDatabase_data()
{
    QTest::addColumn<QByteArray>("udl");
    QTest::addColumn<QString>("message"); // empty: opens
    // What the line after "Could not open Database." says; %1: the program folder.
    QTest::addColumn<QString>("reason");

    // Writes the mark FF FE and then each character with its low byte first, so "[" becomes 5B 00.
    const auto utf16 = [](const QString &text) {
        QByteArray bytes("\xFF\xFE", 2);
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    };
    // The rows are built before init() has made the database for the test, so its connect string
    // is not known yet. openDatabase() puts it in place of this marker.
    const QString connect = QStringLiteral("@CONNECT@");
    QTest::newRow("data-link editor file")
        << utf16(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
               + connect + QStringLiteral("\r\n"))
        << QString() << QString();
    QTest::newRow("capitals") << (QStringLiteral("[OLEDB]\r\n") + connect + QStringLiteral("\r\n")).toUtf8()
                              << QString() << QString();
    QTest::newRow("no oledb line") << (connect + QStringLiteral("\r\n")).toUtf8()
                                   << QStringLiteral("Could not get Connect String.") << QString();
    QTest::newRow("comments only") << QByteArray("[oledb]\r\n; nothing here\r\n")
                                   << QStringLiteral("Could not get Connect String.") << QString();
    QTest::newRow("provider refused")
        << QByteArray("[oledb]\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=panels.mdb\r\n")
        << QStringLiteral("Could not open Database.")
        << QStringLiteral("The provider \"Microsoft.Jet.OLEDB.4.0\" is not supported");
    QTest::newRow("missing database file")
        << QByteArray("[oledb]\r\nProvider=SQLite;Data Source=nowhere.db\r\n")
        << QStringLiteral("Could not open Database.") << QStringLiteral("%1/nowhere.db does not exist");
    // PostgreSQL's client takes a host that begins with a slash as the folder of a local socket.
    // The folder does not exist, so the connection fails at once and without a network, and the
    // socket's name ends in the port, 5433.
    QTest::newRow("unreachable PostgreSQL server")
        << QByteArray("[oledb]\r\nProvider=PostgreSQL;Host=@HOME@/no-server;Port=5433;Database=office\r\n")
        << QStringLiteral("Could not open Database.")
        << QStringLiteral(
               "database \"office\" on host %1/no-server, port 5433: connection to server on socket "
               "\"%1/no-server/.s.PGSQL.5433\" failed: No such file or directory");
}

void tst_CDoc::openDatabase()
{
    QFETCH(QByteArray, udl);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    // In a UTF-16 file every letter of the marker is followed by a zero byte, so this finds
    // nothing there and the block below does the work.
    udl.replace("@CONNECT@", m_db->info().toConnectionString().toUtf8());
    udl.replace("@HOME@", m_home->path().toUtf8());
    if (udl.startsWith("\xFF\xFE")) {
        // The placeholder was written as UTF-16: put the string in the same way.
        QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(udl.constData() + 2), (udl.size() - 2) / 2);
        text.replace(QStringLiteral("@CONNECT@"), m_db->info().toConnectionString());
        // The mark was skipped for the conversion, so it is put back, followed by two bytes for
        // each character.
        udl = QByteArray("\xFF\xFE", 2)
            + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    QFile file(m_home->filePath(QStringLiteral("panels.udl")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(udl);
    file.close();
    CDoc doc;
    // An empty expected message stands for success, here and in the checks that follow.
    QCOMPARE(doc.onNewDocument(), message.isEmpty());
    QCOMPARE(m_messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        const QStringList lines = m_messages.first().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), message);
        // The first line says which step failed. A second line is expected only where the row
        // gives a reason.
        QCOMPARE(lines.size(), reason.isEmpty() ? 1 : 2);
        // An empty reason is contained in any text, so rows without one pass here. Otherwise the
        // program folder takes the place of %1, which occurs twice in the PostgreSQL row.
        QVERIFY2(lines.last().contains(reason.arg(m_home->path())), qPrintable(lines.last()));
    }
    QCOMPARE(doc.isDatabaseOpen(), message.isEmpty());
    // The connect string stays readable from CDoc even though its provider was refused.
    if (udl.contains("Microsoft.Jet"))
        QVERIFY(CDoc::connectionString().startsWith(QLatin1String("Provider=Microsoft.Jet")));
    // Nothing is created in the program folder's place.
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("nowhere.db"))));
}

void tst_CDoc::findItem_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("found"); // the tag's name, or empty

    QTest::newRow("settings") << "Comm_Ports.Comm_Port_Settings"
                              << "Comm_Port_Settings";
    QTest::newRow("server id other case") << "comm_ports.SERVER_ID"
                                          << "Server_ID";
    QTest::newRow("port item, every part other case") << "COMM_PORTS.com1.status"
                                                      << "Status";
    QTest::newRow("port item in capitals") << "Comm_Ports.COM1.HangUp_Redial"
                                           << "HangUp_Redial";
    QTest::newRow("device alone") << "Comm_Ports"
                                  << "";
    QTest::newRow("device and lone dot") << "Comm_Ports."
                                         << "";
    QTest::newRow("leading dot") << ".Server_ID"
                                 << "";
    QTest::newRow("group id") << "Comm_Ports.com1"
                              << "";
    QTest::newRow("unknown port") << "Comm_Ports.com7.Status"
                                  << "";
    QTest::newRow("unknown device") << "Ports.Server_ID"
                                    << "";
    QTest::newRow("trailing dot") << "Comm_Ports.com1.Status."
                                  << "";
}

void tst_CDoc::findItem()
{
    QFETCH(QString, id);
    QFETCH(QString, found);
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    write(doc, QStringLiteral("Communications port = com1"));
    ODevice *device = nullptr;
    const TagPtr tag = doc.findItem(id, &device);
    // An item that is not found and an expected empty name both compare as the empty string.
    QCOMPARE(tag ? tag->name() : QString(), found);
    if (tag)
        QCOMPARE(device, doc.commPorts().get());
}

void tst_CDoc::rights_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<quint16>("type");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<quint16>("quality");

    const quint32 rw = Readable | Writeable;
    // 64 and 192 are OPC's qualities uncertain and good. The two items of the device itself start
    // as uncertain, while those of a port just added are good.
    QTest::newRow("Comm_Port_Settings")
        << "Comm_Ports.Comm_Port_Settings" << rw << quint16(VT_BSTR) << QVariant(QString()) << quint16(64);
    // The value is made as a qint16 because the test also compares its variant type; a plain 0
    // would be an int and not VT_I2.
    QTest::newRow("Server_ID") << "Comm_Ports.Server_ID" << rw << quint16(VT_I2)
                               << QVariant::fromValue<qint16>(0) << quint16(64);
    QTest::newRow("Account_Number") << "Comm_Ports.com1.Account_Number" << quint32(Readable)
                                    << quint16(VT_BSTR) << QVariant(QString()) << quint16(192);
    QTest::newRow("Call_Direction") << "Comm_Ports.com1.Call_Direction" << quint32(Readable)
                                    << quint16(VT_BSTR) << QVariant(QString()) << quint16(192);
    QTest::newRow("Load_Progress") << "Comm_Ports.com1.Load_Progress" << quint32(Readable) << quint16(VT_I2)
                                   << QVariant::fromValue<qint16>(0) << quint16(192);
    QTest::newRow("Status") << "Comm_Ports.com1.Status" << quint32(Readable) << quint16(VT_BSTR)
                            << QVariant(QStringLiteral("Off Line")) << quint16(192);
    QTest::newRow("Redial") << "Comm_Ports.com1.Redial" << quint32(Readable) << quint16(VT_BSTR)
                            << QVariant(QString()) << quint16(192);
    QTest::newRow("Abort_Job") << "Comm_Ports.com1.Abort_Job" << rw << quint16(VT_BOOL) << QVariant(false)
                               << quint16(192);
    // A port just added starts with 2. One loaded from the file gets 0 from applyDefaults(), as
    // applyDefaultsAfterLoad() expects.
    QTest::newRow("HangUp_Redial") << "Comm_Ports.com1.HangUp_Redial" << rw << quint16(VT_I2)
                                   << QVariant::fromValue<qint16>(2) << quint16(192);
}

void tst_CDoc::rights()
{
    QFETCH(QString, id);
    QFETCH(quint32, rights);
    QFETCH(quint16, type);
    QFETCH(QVariant, first);
    QFETCH(quint16, quality);
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    bool ok = false;
    write(doc, QStringLiteral("Communications port = com1"), &ok);
    QVERIFY(ok);
    const TagPtr tag = doc.findItem(id);
    QVERIFY(tag);
    QCOMPARE(tag->accessRights(), rights);
    QCOMPARE(tag->canonicalType(), type);
    if (tag->kind() == OKorvelServerTag::PortSettings)
        return; // holds the answer of the write above
    TagValueLock lock;
    QCOMPARE(OpcVariant::varType(tag->value()), type);
    QCOMPARE(tag->value(), first);
    QCOMPARE(tag->quality(), quality);
}

void tst_CDoc::addPort()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    bool ok = false;
    const QString answer = write(doc, QStringLiteral("Communications port = com3"), &ok);
    QVERIFY(ok);
    // The answer lists every setting and not only the one written: the texts are empty, and the
    // line defaults to 19200 baud, 8 data bits, no parity and 1 stop bit.
    QCOMPARE(answer,
        QStringLiteral("Communications port = com3; Incoming Phone Number = ; Initialization String = ; "
                       "Dial Prefix = ; Dial Suffix = ; Answer String = ; DTE to DCE baud rate = 19200; "
                       "Data Bits = 8; Parity = None; Stop Bits = 1"));
    // Adding a port opens its line once, and the port must not be left busy by that.
    QCOMPARE(LinePort::opened, 1);
    QCOMPARE(doc.ports().size(), 1);
    QVERIFY(!doc.ports().first()->isBusy());
    const GroupPtr group = doc.commPorts()->findGroup(QStringLiteral("com3"), Qt::CaseSensitive);
    QVERIFY(group);
    QStringList names;
    for (const TagPtr &t : group->tags())
        names << t->name();
    // The items come in alphabetical order.
    QCOMPARE(names,
        (QStringList { "Abort_Job", "Account_Number", "Call_Direction", "HangUp_Redial", "Load_Progress",
            "Redial", "Status" }));
    // Saved at once.
    CDoc reread;
    // A second document reads the file while the first still exists, so the port must have been
    // saved by the write itself.
    QVERIFY(reread.onOpenDocument(CDoc::documentPath()));
    QCOMPARE(reread.ports().size(), 1);
    QVERIFY(reread.findItem(QStringLiteral("Comm_Ports.com3.Status")));
}

void tst_CDoc::portGroupsSorted()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    for (const char *port : { "com1", "com2", "com10" })
        write(doc, QStringLiteral("Communications port = ") + QLatin1String(port));
    QStringList names;
    for (const GroupPtr &g : doc.commPorts()->subGroups())
        names << g->name();
    // The groups are ordered as text, so com10 stands before com2. The list from ports() keeps the
    // order of adding instead.
    QCOMPARE(names, (QStringList { "com1", "com10", "com2" }));
}

void tst_CDoc::deletePort()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    write(doc, QStringLiteral("Communications port = com2"));
    write(doc, QStringLiteral("Communications port = com4"));
    // Held here so that the port can still be asked for its group after the document has dropped
    // it.
    const PortPtr com2 = doc.findPort(QStringLiteral("com2"));
    bool ok = false;
    // Neither the port's name nor the word Delete depends on case, and no space is needed after
    // the semicolon.
    QCOMPARE(write(doc, QStringLiteral("Communications port = COM2;Delete"), &ok), QStringLiteral("Deleted"));
    QVERIFY(ok);
    QVERIFY(!doc.findPort(QStringLiteral("com2")));
    QVERIFY(!com2->tagGroup());
    QVERIFY(!doc.findItem(QStringLiteral("Comm_Ports.com2.Status")));
    QVERIFY(doc.findItem(QStringLiteral("Comm_Ports.com4.Status")));
    CDoc reread;
    // The deletion has reached the file as well: only com4 is read back.
    QVERIFY(reread.onOpenDocument(CDoc::documentPath()));
    QCOMPARE(reread.ports().size(), 1);
    // Deleting a port that never existed creates nothing and answers "".
    QCOMPARE(write(doc, QStringLiteral("Communications port = com5;delete"), &ok), QString());
    QVERIFY(ok);
    QVERIFY(!doc.findPort(QStringLiteral("com5")));
}

void tst_CDoc::deleteBusyPort()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    write(doc, QStringLiteral("Communications port = com2"));
    const PortPtr port = doc.findPort(QStringLiteral("com2"));
    port->setBusy(true);
    bool ok = true;
    // The write is refused, yet the item still gets an answer that tells the client why.
    QCOMPARE(write(doc, QStringLiteral("Communications port = com2;Delete"), &ok),
        QStringLiteral("Port is being used."));
    QVERIFY(!ok);
    // The same port object is still there, not a new one of the same name.
    QCOMPARE(doc.findPort(QStringLiteral("com2")), port);
    QVERIFY(doc.findItem(QStringLiteral("Comm_Ports.com2.Status")));
}

void tst_CDoc::deleteNeedsDeleteWord()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    write(doc, QStringLiteral("Communications port = com2"));
    bool ok = false;
    // The value merely ends in DELETE. Only a part of the command that is the word alone deletes
    // the port.
    const QString answer
        = write(doc, QStringLiteral("Communications port = com2;Initialization String=AT&FDELETE"), &ok);
    QVERIFY(ok);
    QVERIFY(doc.findPort(QStringLiteral("com2")));
    QVERIFY(answer.contains(QLatin1String("Initialization String = AT&FDELETE")));
}

void tst_CDoc::refusedCommands_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("lpt1") << QStringLiteral("Communications port = lpt1");
    QTest::newRow("no port key") << QStringLiteral("Dial Prefix = 9");
    QTest::newRow("no equals") << QStringLiteral("Communications port com1");
}

void tst_CDoc::refusedCommands()
{
    QFETCH(QString, value);
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    // Taken after the first start, so that the comparison at the end shows that a refused command
    // saves nothing.
    const QByteArray before = readFile(CDoc::documentPath());
    bool ok = true;
    // ok starts as true and has to be turned to false by the refusal.
    QCOMPARE(write(doc, value, &ok), value); // the item keeps the written text
    QVERIFY(!ok);
    QVERIFY(doc.ports().isEmpty());
    QCOMPARE(doc.commPorts()->subGroups().size(), 0);
    QCOMPARE(readFile(CDoc::documentPath()), before);
}

void tst_CDoc::failedReopenLeavesPortUsable()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    write(doc, QStringLiteral("Communications port = com2"));
    const PortPtr port = doc.findPort(QStringLiteral("com2"));
    // The port was added while opening still worked, so only the reopening for the new settings
    // fails.
    LinePort::failOpen = true;
    bool ok = true;
    write(doc, QStringLiteral("Communications port = com2; Dial Prefix = 9"), &ok);
    QVERIFY(!ok);
    // A failed reopen refuses the write but keeps the port, its group and its free state. A port
    // left busy would refuse the delete at the end.
    QCOMPARE(doc.findPort(QStringLiteral("com2")), port);
    QVERIFY(port->tagGroup());
    QVERIFY(!port->isBusy());
    // The port still takes a configuration and a delete.
    LinePort::failOpen = false;
    QVERIFY(write(doc, QStringLiteral("Communications port = com2; Dial Prefix = 8"), &ok)
                .contains(QLatin1String("Dial Prefix = 8")));
    QVERIFY(ok);
    QCOMPARE(write(doc, QStringLiteral("Communications port = com2;Delete"), &ok), QStringLiteral("Deleted"));
}

void tst_CDoc::failedOpenOfNewPortCreatesNothing()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    LinePort::failOpen = true;
    bool ok = true;
    // Unlike a port that exists already, a new one whose line does not open is dropped, together
    // with its items.
    write(doc, QStringLiteral("Communications port = com3"), &ok);
    QVERIFY(!ok);
    QVERIFY(doc.ports().isEmpty());
    QVERIFY(!doc.findItem(QStringLiteral("Comm_Ports.com3.Status")));
}

void tst_CDoc::busyPortKeepsSettings()
{
    CDoc doc;
    QVERIFY(doc.onNewDocument());
    write(doc, QStringLiteral("Communications port = com2"));
    const PortPtr port = doc.findPort(QStringLiteral("com2"));
    port->setBusy(true);
    // The port was opened once when it was added, so the count is compared with this value and not
    // with zero.
    const int opens = LinePort::opened;
    bool ok = false;
    const QString answer = write(doc, QStringLiteral("Communications port = com2; Dial Prefix = 9"), &ok);
    QVERIFY(ok);
    // The write is accepted, but the answer shows the old, empty prefix: the settings of a busy
    // port stay as they are and its line is not reopened.
    QVERIFY(answer.contains(QLatin1String("Dial Prefix = ;")));
    QCOMPARE(LinePort::opened, opens);
    QVERIFY(port->isBusy()); // the call still holds it
}

void tst_CDoc::serverIdWriteSaved()
{
    {
        CDoc doc;
        QVERIFY(doc.onNewDocument());
        QVERIFY(clientWrite(doc, QStringLiteral("Comm_Ports.Server_ID"), QVariant::fromValue<qint16>(42)));
        QCOMPARE(CDoc::serverId(), qint16(42));
    }
    // Without this the 42 left in the static value would pass for one read from the file.
    CDoc::setServerId(0);
    CDoc doc;
    QVERIFY(doc.onOpenDocument(CDoc::documentPath()));
    QCOMPARE(CDoc::serverId(), qint16(42));
    // A use gives the item the Server_ID with quality good.
    TagPtr id = doc.findItem(QStringLiteral("Comm_Ports.Server_ID"));
    // Called without the lock, which is taken only afterwards to read the item.
    OKorvelServerTag::applyDefaults({ id });
    TagValueLock lock;
    QCOMPARE(id->value(), QVariant::fromValue<qint16>(42));
    QCOMPARE(id->quality(), quint16(QualityGood));
}

void tst_CDoc::applyDefaultsAfterLoad()
{
    {
        CDoc doc;
        QVERIFY(doc.onNewDocument());
        write(doc, QStringLiteral("Communications port = com1"));
    }
    CDoc doc;
    QVERIFY(doc.onOpenDocument(CDoc::documentPath()));
    const GroupPtr group = doc.commPorts()->findGroup(QStringLiteral("com1"), Qt::CaseSensitive);
    const QList<TagPtr> tags = group->tags();
    {
        // Values are not good merely because the file was read: every item of the port stays
        // uncertain until the defaults are applied. The lock is held just for this check and
        // released before applyDefaults().
        TagValueLock lock;
        for (const TagPtr &t : tags)
            QCOMPARE(t->quality(), quint16(QualityUncertain));
    }
    OKorvelServerTag::applyDefaults(tags);
    // Lists all seven items of a port. An item missing here would be compared with an invalid
    // variant.
    const QHash<QString, QVariant> expected {
        { "Status", QStringLiteral("Off Line") },
        { "Load_Progress", QVariant::fromValue<qint16>(0) },
        { "Abort_Job", false },
        { "HangUp_Redial", QVariant::fromValue<qint16>(0) },
        { "Account_Number", QString() },
        { "Call_Direction", QString() },
        { "Redial", QString() },
    };
    TagValueLock lock;
    for (const TagPtr &t : tags) {
        QCOMPARE(t->quality(), quint16(QualityGood));
        QVERIFY2(OpcVariant::sameValue(t->value(), expected.value(t->name())), qPrintable(t->name()));
    }
}

QTEST_GUILESS_MAIN(tst_CDoc)
#include "tst_CDoc.moc"
