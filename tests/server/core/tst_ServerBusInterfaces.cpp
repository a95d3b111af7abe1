/*
 * Checks the D-Bus side of a running server: what introspection shows to the owner of the objects
 * and to others, how the shutdown connection point hands out cookies, and what unsupported methods
 * answer. initTestCase() starts the server on its own bus and adds one group, and the tests share
 * both until cleanupTestCase(). For the method check, the tables below are the expected side, and
 * the printed output of gdbus and busctl is parsed into the same kind of map to be compared in
 * both directions. shutdownSink() has to leave the sink connected, because the end of the session
 * relies on it.
 */
#include "ServerOnBus.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCServer.h"
#include "platform/opc/OpcDBusTypes.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDBusMessage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Opc;

namespace
{

// Each method of the bus interfaces: its input and output signatures.
struct MethodRow {
    // Held in each row rather than once per table, because the group object carries two
    // interfaces.
    const char *interface;
    const char *method;
    // D-Bus type strings, run together without separators: "iasai" is the three arguments i, as
    // and ai, and an empty string means no arguments.
    const char *in;
    const char *out;
};

// The tables are compared both ways with what the tools print, so a method added, removed or given
// another signature in the server needs the same change here.
constexpr MethodRow ClassObjectMethods[] = {
    { "Orv.KorvelServer.ClassObject", "CreateInstance", "", "o" },
    { "Orv.KorvelServer.ClassObject", "LockServer", "b", "" },
};

// Where the output begins with i, as in Unadvise and CreateGroupEnumerator, that first argument is
// the OPC result. GetStatus and GetLocaleID have no result and answer with data alone.
constexpr MethodRow ServerMethods[] = {
    { "Orv.Opc.Server", "AddGroup", "sbuubibdu", "iuuo" },
    { "Orv.Opc.Server", "GetGroupByName", "s", "io" },
    { "Orv.Opc.Server", "GetStatus", "", "xxxuuuqqqs" },
    { "Orv.Opc.Server", "RemoveGroup", "ub", "i" },
    { "Orv.Opc.Server", "CreateGroupEnumerator", "u", "i" },
    { "Orv.Opc.Server", "GetErrorString", "iu", "is" },
    { "Orv.Opc.Server", "SetLocaleID", "u", "i" },
    { "Orv.Opc.Server", "GetLocaleID", "", "u" },
    { "Orv.Opc.Server", "QueryAvailableLocaleIDs", "", "au" },
    { "Orv.Opc.Server", "GetCommonErrorString", "i", "is" },
    { "Orv.Opc.Server", "SetClientName", "s", "i" },
    { "Orv.Opc.Server", "QueryAvailableProperties", "s", "ia(usq)" },
    { "Orv.Opc.Server", "GetItemProperties", "sau", "ia(qv)ai" },
    { "Orv.Opc.Server", "LookupItemIDs", "sau", "iasai" },
    { "Orv.Opc.Server", "QueryOrganization", "", "u" },
    { "Orv.Opc.Server", "ChangeBrowsePosition", "us", "i" },
    { "Orv.Opc.Server", "BrowseOPCItemIDs", "usqu", "ias" },
    { "Orv.Opc.Server", "GetItemID", "s", "is" },
    { "Orv.Opc.Server", "BrowseAccessPaths", "s", "ias" },
    { "Orv.Opc.Server", "Advise", "o", "iu" },
    { "Orv.Opc.Server", "Unadvise", "u", "i" },
    { "Orv.Opc.Server", "Release", "", "" },
};

// Both interfaces sit on one object path, so a single introspection of a group must list the
// methods of Orv.Opc.Group and Orv.Opc.DataObject together.
constexpr MethodRow GroupMethods[] = {
    { "Orv.Opc.Group", "AddItems", "a(ssbuq)", "ia(uqu)ai" },
    { "Orv.Opc.Group", "ValidateItems", "a(ssbuq)", "i" },
    { "Orv.Opc.Group", "RemoveItems", "au", "iai" },
    { "Orv.Opc.Group", "SetActiveState", "aub", "iai" },
    { "Orv.Opc.Group", "SetClientHandles", "auau", "iai" },
    { "Orv.Opc.Group", "SetDatatypes", "auaq", "iai" },
    { "Orv.Opc.Group", "CreateEnumerator", "", "a(ssbuuuqquad)" },
    { "Orv.Opc.Group", "GetState", "", "ubsiduuu" },
    { "Orv.Opc.Group", "SetState", "bubbbibdbubu", "iu" },
    { "Orv.Opc.Group", "SetName", "s", "i" },
    { "Orv.Opc.Group", "CloneGroup", "s", "io" },
    { "Orv.Opc.Group", "GetPublicState", "", "b" },
    { "Orv.Opc.Group", "MoveToPublic", "", "i" },
    { "Orv.Opc.Group", "Read", "uau", "ia(u(qv)qxi)ai" },
    { "Orv.Opc.Group", "Write", "aua(qv)", "iai" },
    { "Orv.Opc.Group", "Read10", "uuau", "iuai" },
    { "Orv.Opc.Group", "Write10", "uaua(qv)", "iuai" },
    { "Orv.Opc.Group", "Refresh10", "uu", "iuai" },
    { "Orv.Opc.Group", "Cancel10", "u", "i" },
    { "Orv.Opc.Group", "AsyncRead", "uau", "iuai" },
    { "Orv.Opc.Group", "AsyncWrite", "uaua(qv)", "iuai" },
    { "Orv.Opc.Group", "Refresh2", "uu", "iuai" },
    { "Orv.Opc.Group", "Cancel2", "u", "i" },
    { "Orv.Opc.Group", "SetEnable", "b", "i" },
    { "Orv.Opc.Group", "GetEnable", "", "b" },
    { "Orv.Opc.Group", "Advise", "o", "iu" },
    { "Orv.Opc.Group", "Unadvise", "u", "i" },
    { "Orv.Opc.Group", "Release", "", "" },
    { "Orv.Opc.DataObject", "GetData", "(sbuiu)", "iay" },
    { "Orv.Opc.DataObject", "GetDataHere", "(sbuiu)", "i" },
    { "Orv.Opc.DataObject", "QueryGetData", "(sbuiu)", "i" },
    { "Orv.Opc.DataObject", "GetCanonicalFormatEtc", "(sbuiu)", "i" },
    { "Orv.Opc.DataObject", "SetData", "(sbuiu)ayb", "i" },
    { "Orv.Opc.DataObject", "EnumFormatEtc", "u", "i" },
    { "Orv.Opc.DataObject", "DAdvise", "(sbuiu)uo", "iu" },
    { "Orv.Opc.DataObject", "DUnadvise", "u", "i" },
    { "Orv.Opc.DataObject", "EnumDAdvise", "", "ia((sbuiu)uou)" },
};

// "interface.method" -> "in|out", as a tool listed them.
using Methods = QHash<QString, QString>;

// N is deduced from the array, so no row count has to be kept in step. The row for RemoveGroup
// becomes the key Orv.Opc.Server.RemoveGroup with the value "ub|i". The interface is part of the
// key because names such as Advise and Release occur in more than one interface and would
// otherwise replace each other.
template<size_t N> Methods expected(const MethodRow (&rows)[N])
{
    Methods m;
    for (const MethodRow &r : rows)
        m.insert(QLatin1String(r.interface) + QLatin1Char('.') + QLatin1String(r.method),
            QLatin1String(r.in) + QLatin1Char('|') + QLatin1String(r.out));
    return m;
}

// gdbus's text: "interface NAME {", then "Method(in  s name, out i result);"
// with arguments over several lines.
Methods parseGdbus(const QString &text)
{
    Methods methods;
    // Empty until the first interface line; until then, lines that look like a method are passed
    // over.
    QString interface;
    const QRegularExpression interfaceLine(QStringLiteral("^\\s*interface ([\\w.]+) \\{"));
    const QRegularExpression methodStart(QStringLiteral("^\\s*(\\w+)\\((.*)$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The name holds for all methods that follow, until the next interface line; closing
        // braces are not tracked.
        if (const auto m = interfaceLine.match(lines[i]); m.hasMatch()) {
            interface = m.captured(1);
            continue;
        }
        const auto start = methodStart.match(lines[i]);
        if (interface.isEmpty() || !start.hasMatch())
            continue;
        // Holds what follows the opening parenthesis on this line, perhaps only the first of
        // several arguments. Lines are joined until one ends with ");", and the test on i stops
        // the search at the end of the text. Moving i here also keeps the outer loop from looking
        // at the joined lines again.
        QString args = start.captured(2);
        while (!args.trimmed().endsWith(QLatin1String(");")) && i + 1 < lines.size())
            args += lines[++i];
        args = args.trimmed();
        // Takes off the closing ");". A method without arguments leaves an empty string, which the
        // split below skips, and its value becomes "|".
        args.chop(2);
        QString in, out;
        // A D-Bus signature holds no comma, so splitting at commas cannot cut one such as a(usq)
        // in two.
        for (const QString &arg : args.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // simplified() folds the double blank after "in", which puts the direction in part 0
            // and the signature in part 1. "in  u x, in  b y, out i z" gives "ub" and "i".
            const QStringList parts = arg.simplified().split(QLatin1Char(' '));
            if (parts.size() >= 2)
                (parts[0] == QLatin1String("in") ? in : out) += parts[1];
        }
        methods.insert(interface + QLatin1Char('.') + start.captured(1), in + QLatin1Char('|') + out);
    }
    return methods;
}

// busctl's table: an interface line, then ".Method method IN OUT FLAGS".
Methods parseBusctl(const QString &text)
{
    Methods methods;
    QString interface;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Folding the column padding makes the fields countable: ".GetLocaleID method - u -" gives
        // five.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // Sets the name for the method rows below it. Their first field keeps its leading dot,
        // which serves as the separator in the key, and busctl's "-" for an empty signature
        // becomes an empty string, so that GetLocaleID gets "|u" as in the table. Rows of other
        // kinds, such as properties and signals, are passed over.
        if (f.size() >= 2 && f[1] == QLatin1String("interface"))
            interface = f[0];
        else if (f.size() >= 4 && f[1] == QLatin1String("method") && f[0].startsWith(QLatin1Char('.')))
            methods.insert(interface + f[0],
                (f[2] == QLatin1String("-") ? QString() : f[2]) + QLatin1Char('|')
                    + (f[3] == QLatin1String("-") ? QString() : f[3]));
    }
    return methods;
}

} // namespace

// The real KorvelServer's bus objects as D-Bus tools and other clients see
// them: introspection, the IOPCShutdown connection point, and the methods
// that answer E_NOTIMPL.
class tst_ServerBusInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void shutdownSink();
    void introspectionShowsOnlyOwnObjects();
    void toolsFindEveryMethod_data();
    void toolsFindEveryMethod();
    void notImplementedOnTheBus_data();
    void notImplementedOnTheBus();
    void clientCancel10IsRefused();

private:
    QString run(const QString &program, const QStringList &arguments);
    QString introspect(QDBusConnection &bus, const QString &path);

    // Gives the tests the server's bus and the client through which they reach it; started once
    // for all of them.
    ServerOnBus m_server;
    // The one group shared by the tests, null until initTestCase() has added it. A test that
    // removed it would break those after it.
    OpcClient::OPCGroup *m_group = nullptr;
};

void tst_ServerBusInterfaces::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    // An empty string means the start succeeded; otherwise it is the reason, shown as the failure
    // message.
    const QString failed = m_server.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    m_group = m_server.client().opcGroups()->add(QStringLiteral("com1"));
    QVERIFY(m_group);
}

void tst_ServerBusInterfaces::cleanupTestCase()
{
    // The sink goes with the connection; the server then ends without asking.
    QVERIFY(m_server.stop());
}

// Runs a tool against the test's bus instead of the user's session: the address is replaced in a
// copy of the environment, which both gdbus --session and busctl --user read. A tool that does not
// start, takes over 30 seconds or ends with an error code is logged and gives an empty string,
// which the caller has to check for.
QString tst_ServerBusInterfaces::run(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_server.bus().address());
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        qWarning().noquote() << program << arguments << tool.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Gives the XML description, or in its place the name of the D-Bus error, so that a test can
// compare either one.
QString tst_ServerBusInterfaces::introspect(QDBusConnection &bus, const QString &path)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(OpcDBus::ServiceName, path,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                      : reply.errorName();
}

// Follows one cookie through its life: a non-zero number from the advise, 0 in the client after
// the unadvise, E_FAIL when the old number is sent once more, and another number for the next
// connection. Were a number given out again at once, a late Unadvise could end the newer
// connection.
void tst_ServerBusInterfaces::shutdownSink()
{
    QVERIFY(m_server.client().adviseShutdown());
    const quint32 cookie = m_server.client().shutdownCookie();
    QVERIFY(cookie > 0);
    // Calls the method on the bus directly, because unadviseShutdown() takes no cookie and the
    // test has to send wrong ones. A reply without arguments reads as 0, which does not pass for
    // E_FAIL.
    const auto unadvise = [&](quint32 c) {
        return m_server.client()
            .call(m_server.client().serverPath(), OpcDBus::ServerInterface, QStringLiteral("Unadvise"), { c })
            .arguments()
            .value(0)
            .toInt();
    };
    // An unknown cookie is refused, as the groups' connection points do.
    QCOMPARE(unadvise(cookie + 100), E_FAIL);
    // Succeeds only if the refused cookie above left the real connection in place.
    QVERIFY(m_server.client().unadviseShutdown());
    QCOMPARE(m_server.client().shutdownCookie(), 0u);
    QCOMPARE(unadvise(cookie), E_FAIL);
    // Connected again for the end of the session.
    QVERIFY(m_server.client().adviseShutdown());
    QVERIFY(m_server.client().shutdownCookie() != cookie);

    // Another client may not use this client's connection point.
    QDBusConnection other = m_server.bus().connect(QStringLiteral("other"));
    QDBusMessage advise = QDBusMessage::createMethodCall(OpcDBus::ServiceName, m_server.client().serverPath(),
        OpcDBus::ServerInterface, QStringLiteral("Advise"));
    advise.setArguments({ QVariant::fromValue(QDBusObjectPath(QStringLiteral("/x"))) });
    // The refusal is a D-Bus error and not an OPC result, because the caller does not own this
    // server object.
    QCOMPARE(other.call(advise, QDBus::Block, 10000).errorName(),
        QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
}

void tst_ServerBusInterfaces::introspectionShowsOnlyOwnObjects()
{
    // Has to be the connection the test's client already uses: the server shows objects to their
    // owner only, and its baseService() is the address of the sink below.
    QDBusConnection own = m_server.bus().connect(QStringLiteral("client"));
    // Introspection names child nodes relative to their parent, so only the last part of each path
    // is looked for.
    const QString serverNode = m_server.client().serverPath().section(QLatin1Char('/'), -1);
    const QString groupNode = m_group->path().section(QLatin1Char('/'), -1);
    // A walk from the class object reaches the client's server and group.
    const QString classObject = introspect(own, OpcDBus::ClassObjectPath);
    QVERIFY2(
        classObject.contains(QStringLiteral("<node name=\"%1\"/>").arg(serverNode)), qPrintable(classObject));
    QVERIFY(classObject.contains(QLatin1String("<interface name=\"Orv.KorvelServer.ClassObject\">")));
    const QString server = introspect(own, m_server.client().serverPath());
    QVERIFY2(server.contains(QStringLiteral("<node name=\"%1\"/>").arg(groupNode)), qPrintable(server));
    const QString group = introspect(own, m_group->path());
    QVERIFY(group.contains(QLatin1String("<interface name=\"Orv.Opc.Group\">")));
    QVERIFY(group.contains(QLatin1String("<interface name=\"Orv.Opc.DataObject\">")));
    // A group is the end of the walk and has no children.
    QVERIFY(!group.contains(QLatin1String("<node name=")));

    // Another client learns nothing of them.
    QDBusConnection other = m_server.bus().connect(QStringLiteral("other"));
    QVERIFY(!introspect(other, OpcDBus::ClassObjectPath).contains(QLatin1String("<node name=")));
    const QString foreign = introspect(other, m_server.client().serverPath());
    // Shows that a description came back, so the missing nodes are not merely the name of an
    // error.
    QVERIFY(foreign.contains(QLatin1String("<interface name=\"Orv.Opc.Server\">")));
    QVERIFY(!foreign.contains(QLatin1String("<node name=")));
    QCOMPARE(introspect(other, OpcDBus::ClassObjectPath + QStringLiteral("/nothing")),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));

    // The client's own callback object describes its three sinks.
    const QDBusMessage call = QDBusMessage::createMethodCall(own.baseService(), m_server.client().sinkPath(),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    // The callback object lives in this process. A blocking call would hold up the event loop that
    // has to answer it, so the call is asynchronous and qWaitFor() keeps events running meanwhile.
    QDBusPendingCall pending = other.asyncCall(call, 10000);
    QVERIFY(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
    const QString sink = pending.reply().arguments().value(0).toString();
    for (const QString &interface :
        { OpcDBus::CallbackInterface, OpcDBus::AdviseSinkInterface, OpcDBus::ShutdownInterface })
        QVERIFY2(sink.contains(QStringLiteral("<interface name=\"%1\">").arg(interface)), qPrintable(sink));
}

void tst_ServerBusInterfaces::toolsFindEveryMethod_data()
{
    QTest::addColumn<QString>("tool");
    // A word instead of a path, because the same word also selects the table to compare with.
    QTest::addColumn<QString>("object");
    QTest::newRow("gdbus, class object") << "gdbus"
                                         << "class";
    QTest::newRow("gdbus, server object") << "gdbus"
                                          << "server";
    QTest::newRow("gdbus, group object") << "gdbus"
                                         << "group";
    QTest::newRow("busctl, class object") << "busctl"
                                          << "class";
    QTest::newRow("busctl, server object") << "busctl"
                                           << "server";
    QTest::newRow("busctl, group object") << "busctl"
                                          << "group";
}

void tst_ServerBusInterfaces::toolsFindEveryMethod()
{
    QFETCH(QString, tool);
    QFETCH(QString, object);
    const QString program = QStandardPaths::findExecutable(tool);
    QVERIFY2(!program.isEmpty(), qPrintable(tool + QStringLiteral(" is missing: run scripts/install-deps")));
    // Path and table must be chosen alike; a word other than "class" and "server" means the group
    // in both.
    const QString path = object == QLatin1String("class") ? OpcDBus::ClassObjectPath
        : object == QLatin1String("server")               ? m_server.client().serverPath()
                                                          : m_group->path();
    const Methods want = object == QLatin1String("class") ? expected(ClassObjectMethods)
        : object == QLatin1String("server")               ? expected(ServerMethods)
                                                          : expected(GroupMethods);
    // The tool has a bus connection of its own, so the server shows it no child nodes and
    // --recurse stays on the one object. Otherwise the output for the class object would also hold
    // the server's and group's methods, and the check for extra ones would fail.
    const QString output = tool == QLatin1String("gdbus")
        ? run(program,
            { "introspect", "--session", "--dest", OpcDBus::ServiceName, "--object-path", path, "--recurse" })
        : run(program, { "--user", "introspect", "--no-pager", OpcDBus::ServiceName, path });
    QVERIFY(!output.isEmpty());
    const Methods found = tool == QLatin1String("gdbus") ? parseGdbus(output) : parseBusctl(output);
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        QVERIFY2(found.contains(it.key()), qPrintable(it.key() + QStringLiteral(" missing in\n") + output));
        QCOMPARE(found.value(it.key()), it.value());
    }
    // Nothing more of ours than the table holds.
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // The prefix leaves out the standard org.freedesktop.DBus interfaces that a tool may list
        // as well.
        if (it.key().startsWith(QLatin1String("Orv.")))
            QVERIFY2(want.contains(it.key()), qPrintable(it.key()));
    }
}

void tst_ServerBusInterfaces::notImplementedOnTheBus_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    // The type of each value decides the signature sent: 1u goes out as u, which Cancel10 takes,
    // while a plain 1 would go out as i.
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("result");
    QTest::newRow("IOPCAsyncIO::Cancel")
        << "group" << OpcDBus::GroupInterface << "Cancel10" << QVariantList { 1u } << int(E_NOTIMPL);
    QTest::newRow("IOPCServer::CreateGroupEnumerator")
        << "server" << OpcDBus::ServerInterface << "CreateGroupEnumerator" << QVariantList { 2u }
        << int(E_NOTIMPL);
    QTest::newRow("IOPCServer::GetErrorString") << "server" << OpcDBus::ServerInterface << "GetErrorString"
                                                << QVariantList { int(E_FAIL), 0x0800u } << int(E_NOTIMPL);
    QTest::newRow("IOPCServer::BrowseAccessPaths")
        << "server" << OpcDBus::ServerInterface << "BrowseAccessPaths"
        << QVariantList { QStringLiteral("Comm_Ports.Server_ID") } << int(E_NOTIMPL);
    QTest::newRow("IOPCPublicGroupStateMgt::MoveToPublic")
        << "group" << OpcDBus::GroupInterface << "MoveToPublic" << QVariantList {} << int(E_NOTIMPL);
}

// Methods the server does not carry out still answer on the bus, with the
// OPC result a COM client would get, not a D-Bus error.
void tst_ServerBusInterfaces::notImplementedOnTheBus()
{
    QFETCH(QString, object);
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(int, result);
    const QString path = object == QLatin1String("server") ? m_server.client().serverPath() : m_group->path();
    const QDBusMessage reply = m_server.client().call(path, interface, method, arguments);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    QCOMPARE(reply.arguments().value(0).toInt(), result);
}

// The client library's 1.0 cancel reaches the group and is refused; the
// group goes on numbering its 1.0 requests.
void tst_ServerBusInterfaces::clientCancel10IsRefused()
{
    // If this request gets number n, the next must get n + 1, so the refused cancel in between may
    // not use up a number. Only the difference is compared, since the group is shared with other
    // tests.
    const AsyncResult first = m_group->refresh10(0, SourceCache);
    QCOMPARE(first.result, S_OK);
    QCOMPARE(m_group->cancel10(first.transactionId), E_NOTIMPL);
    const AsyncResult second = m_group->refresh10(0, SourceCache);
    QCOMPARE(second.result, S_OK);
    QCOMPARE(second.transactionId, first.transactionId + 1);
}

QTEST_GUILESS_MAIN(tst_ServerBusInterfaces)
#include "tst_ServerBusInterfaces.moc"
