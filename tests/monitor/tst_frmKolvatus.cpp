/*
 * Drives the status window of com1 in two ways: through the running server, where load()
 * subscribes a group and reports arrive by themselves, and by calling the window's dataChange()
 * directly with reports made up here. The server tests share one fixture, built in initTestCase()
 * and dropped in cleanupTestCase(); each makes its own client and windows on it. The table tests
 * changeRules() and wholeStatusShows() use no server, which gives them control over the order of
 * items and the exact texts. Widgets are reached by object name, so the names in the window's form
 * are part of what is tested.
 */
#include "MonitorFixture.h"
#include "e2e/E2eJobs.h"
#include "monitor/KolvatServer.h"
#include "monitor/frmKolvatus.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "support/ScriptedMessageBoxService.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace E2eJobs;

// One port's status window against the real server: a call followed from
// dialling to its end, the abort of a running call, and the rules by which
// the reported items set the labels and buttons.
class tst_frmKolvatus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order in which they are declared here, and pairs a
    // slot with the data function that has its name plus _data.
    void initTestCase();
    void cleanupTestCase();
    void loadSubscribesInLowerCase();
    void failedLoadShows280AndKeepsTheWindow();
    void followsACallAndAbortsIt();
    void changeRules_data();
    void changeRules();
    void hangUpRedialFedByTheServer();
    void wholeStatusShows_data();
    void wholeStatusShows();

private:
    // One server and one panel serve all the tests. What a test writes to the server's items or to
    // the database is still there for the next one, so a test should leave com1 idle.
    std::unique_ptr<MonitorFixture> m_fixture;
};

namespace
{

// The name must match a child's object name exactly: findChild() returns null for an unknown name,
// and the callers use the result at once.
QLabel *label(frmKolvatus &window, const char *name)
{
    return window.findChild<QLabel *>(QLatin1String(name));
}

QPushButton *button(frmKolvatus &window, const char *name)
{
    return window.findChild<QPushButton *>(QLatin1String(name));
}

// The status as the window shows it: every word inside the label and every
// line within its height.
bool showsWhole(QLabel *status)
{
    const QRect inside = status->contentsRect();
    // The rectangle has the label's real width, so the text wraps where the label would wrap it,
    // but ten times its height, so the height needed can come out larger than the height there is.
    // A single word wider than the label cannot wrap and shows up as too great a width.
    const QRect needed = status->fontMetrics().boundingRect(QRect(0, 0, inside.width(), 10 * inside.height()),
        status->wordWrap() ? Qt::TextWordWrap : 0, status->text());
    // The font's measure has to fit the contents rectangle, and the label's own idea of its height
    // for this width has to fit the whole widget. The second test takes in the label's margins,
    // which the first leaves out.
    return needed.width() <= inside.width() && needed.height() <= inside.height()
        && status->heightForWidth(status->width()) <= status->height();
}

// Hands the window a report of one item without any server. The lists run in parallel: handle,
// value, quality and time at the same index belong to one item, so they need the same length.
void reportStatus(frmKolvatus &window, const QString &status)
{
    window.dataChange(
        1, { frmKolvatus::Status }, { status }, { Opc::QualityGood }, { QDateTime::currentDateTime() });
}

QString portItem(const QString &item)
{
    // The full item name on the server, for reading or writing an item past the window. The port
    // is fixed to com1, the one these tests use.
    return KolvatServer::portItemId(QStringLiteral("com1"), item);
}

} // namespace

void tst_frmKolvatus::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    // When this function fails, Qt Test runs none of the test functions, which is why they use
    // m_fixture without testing it for null.
    m_fixture = std::make_unique<MonitorFixture>(1);
    QVERIFY2(m_fixture->start(1), qPrintable(m_fixture->errorString()));
}

void tst_frmKolvatus::cleanupTestCase()
{
    // Also right after a failed start: resetting an empty pointer does nothing.
    m_fixture.reset();
}

void tst_frmKolvatus::loadSubscribesInLowerCase()
{
    ScriptedMessageBoxService boxes;
    OpcClient::OPCServer client;
    QVERIFY2(m_fixture->connect(client), qPrintable(m_fixture->errorString()));
    {
        // The window lives in an inner block and the client outside it. The window is thus gone,
        // and the client still connected, when the group count is taken after the block.
        frmKolvatus window;
        window.setCommunicationsServer(&client);
        // Given in capitals and read back in small letters. The title and the group's name below
        // are built from the small form as well.
        window.setPortName(QStringLiteral("COM1"));
        QCOMPARE(window.portName(), QStringLiteral("com1"));
        QVERIFY(!button(window, "cmdAbortJob")->isEnabled());
        QVERIFY(!button(window, "cmdHangUpRedial")->isEnabled());
        QVERIFY(window.load());
        QCOMPARE(window.windowTitle(), QStringLiteral("Job Status for com1."));
        QVERIFY(window.portGroup());
        QCOMPARE(window.portGroup()->name(), QStringLiteral("com1"));
        QVERIFY(window.portGroup()->isSubscribed());
        // The six are the items that changeRules() reports for an idle port: account number, call
        // direction, load progress, status, abort and hang-up.
        QCOMPARE(window.portGroup()->opcItems()->count(), 6);
        // The server's first report brings the idle values.
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblStatus")->text(), QStringLiteral("Off Line"), 30000);
        QCOMPARE(label(window, "lblAccount")->text(), QString());
        QCOMPARE(label(window, "lblCallDirection")->text(), QString());
        QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("prgLoadProgress"))->value(), 0);
        QVERIFY(!button(window, "cmdAbortJob")->isEnabled());
        QVERIFY(!button(window, "cmdHangUpRedial")->isEnabled());
        // Counted while the window is open, so that the count of 0 after the block shows a removal
        // and not a group that was missing from the start.
        QCOMPARE(client.opcGroups()->count(), 1);
    }
    // Closing removes the port's group.
    QCOMPARE(client.opcGroups()->count(), 0);
    QVERIFY(boxes.texts().isEmpty());
}

void tst_frmKolvatus::failedLoadShows280AndKeepsTheWindow()
{
    ScriptedMessageBoxService boxes;
    OpcClient::OPCServer client;
    QVERIFY2(m_fixture->connect(client), qPrintable(m_fixture->errorString()));
    // Both windows are declared after the client and are therefore destroyed before it, while
    // their connection still exists.
    frmKolvatus first;
    first.setCommunicationsServer(&client);
    first.setPortName(QStringLiteral("com1"));
    QVERIFY(first.load());
    // A second window of the same port on the same connection: the server
    // refuses a second group of that name.
    frmKolvatus second;
    second.setCommunicationsServer(&client);
    second.setPortName(QStringLiteral("com1"));
    QVERIFY(!second.load());
    // The code is printed as a signed 32-bit number, followed by a space and the client's text for
    // the error. That text is read after load() has failed; another call on the client in between
    // could replace it.
    QCOMPARE(boxes.texts(),
        QStringList { QStringLiteral("Error # 280:  The following error occured while loading the form:  %1 ")
                          .arg(qint32(Opc::OPC_E_DUPLICATENAME))
            + client.lastErrorString() });
    // A failed load leaves the title unset and no group behind, so the window looks as it did
    // before load().
    QCOMPARE(second.windowTitle(), QString());
    QVERIFY(!second.portGroup());
    // Its buttons do nothing, and the first window keeps its group.
    button(second, "cmdAbortJob")->setEnabled(true);
    // The button had to be enabled by hand, as click() does nothing on a disabled one. This way
    // the click reaches the handler of a window that has no group.
    button(second, "cmdAbortJob")->click();
    // Both windows carry the port name com1. Unloading the one that never got a group must not
    // take away the group the other one added under that name.
    second.unload();
    QCOMPARE(client.opcGroups()->count(), 1);
    // Read from the server itself: the click in the second window wrote no abort request to the
    // port they share.
    QCOMPARE(m_fixture->readItem(portItem(QStringLiteral("Abort_Job"))).toBool(), false);
}

// Follows two calls on the same port: the first is aborted in the middle of its transfer, the
// second runs to its end. Texts that may pass faster than a report are looked for in the log or in
// the server's own status list, not in the window.
void tst_frmKolvatus::followsACallAndAbortsIt()
{
    ScriptedMessageBoxService boxes;
    DbConnection &db = m_fixture->db();
    const QString account = QStringLiteral("00007001");
    const qint32 id = createFilled(db, account);
    PanelFarm::Panel panel;
    panel.lineSpeed = 9600; // a call long enough to be aborted in its middle
    m_fixture->panels().setPanel(1, panel);
    // The panel's memory is given the counts of the very account that is uploaded, so both sides
    // of the call agree on the amount of data.
    m_fixture->panels().panel(1).setMemory(countsOf(db, id));
    m_fixture->panels().fill(1, 5);

    OpcClient::OPCServer client;
    QVERIFY2(m_fixture->connect(client), qPrintable(m_fixture->errorString()));
    frmKolvatus window;
    window.setCommunicationsServer(&client);
    window.setPortName(QStringLiteral("com1"));
    QVERIFY(window.load());
    // A short update rate lets more of the quickly passing states reach the window. It can only be
    // set after load(), which creates the group.
    QVERIFY(window.portGroup()->setUpdateRate(50));
    QPushButton *abort = button(window, "cmdAbortJob");
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("prgLoadProgress"));

    // What the window showed after each report.
    QStringList statuses;
    QStringList accounts;
    QStringList directions;
    int progressSeen = 0;
    bool clicked = false;
    bool enabledAfterClick = false;
    bool enabledSeen = false;
    // Connected after load(). Qt calls slots in the order of their connection, so a slot the
    // window connected to this signal while loading has already updated the labels when they are
    // read here.
    connect(window.portGroup(), &OpcClient::OPCGroup::dataChange, this, [&] {
        // Only a change is added to statuses: the reports Off Line, Off Line, Initializing Modem,
        // Off Line leave three entries. Accounts and directions get an entry with every report.
        const QString status = label(window, "lblStatus")->text();
        if (statuses.isEmpty() || statuses.last() != status)
            statuses << status;
        accounts << label(window, "lblAccount")->text();
        directions << label(window, "lblCallDirection")->text();
        // The highest value is kept because the bar is back at 0 once the port is idle.
        progressSeen = qMax(progressSeen, progress->value());
        if (clicked && abort->isEnabled())
            enabledAfterClick = true;
        enabledSeen = enabledSeen || abort->isEnabled();
    });
    QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblStatus")->text(), QStringLiteral("Off Line"), 30000);

    insertDueJob(db, id, Direction::Upload);
    // Progress above 0 means that data is being transferred, so the abort below meets a running
    // call and not one that is still dialling. On a timeout the statuses seen so far are printed.
    QVERIFY2(QTest::qWaitFor([&] { return progressSeen > 0; }, 90000), qPrintable(statuses.join(u'|')));
    QCOMPARE(label(window, "lblAccount")->text(), account);
    QCOMPARE(label(window, "lblCallDirection")->text(), QStringLiteral("Out"));
    QVERIFY(abort->isEnabled());

    abort->click();
    // From here on a report that leaves the button enabled is noted in enabledAfterClick. One
    // click has to keep it disabled until the call is over, even though more reports of the same
    // call arrive.
    clicked = true;
    // Checked without waiting: the click itself disables the button, not a later report.
    QVERIFY(!abort->isEnabled());
    // The call ends: the abort is in the log, and the port is idle again.
    // (The status "Job aborted." lasts only until the port's idle values
    // follow it, shorter than a report period: the log keeps it.)
    QVERIFY2(
        QTest::qWaitFor([&] { return logRows(db, account).contains(QStringLiteral("Job aborted.")); }, 60000),
        qPrintable(logRows(db, account).join(u'|') + u'\n' + statuses.join(u'|')));
    QVERIFY(logRows(db, account).contains(QStringLiteral("Received an Abort Job From Client")));
    QVERIFY(!logRows(db, account).contains(QStringLiteral("Job completed")));
    QVERIFY2(QTest::qWaitFor(
                 [&] { return label(window, "lblStatus")->text() == QLatin1String("Off Line"); }, 30000),
        qPrintable(statuses.join(u'|')));
    QVERIFY(!enabledAfterClick);
    QVERIFY(!abort->isEnabled());
    QCOMPARE(label(window, "lblCallDirection")->text(), QString());
    QCOMPARE(progress->value(), 0);
    // The aborted job is gone from the table and so cannot be started again by itself.
    QCOMPARE(count(db, QStringLiteral("tblJob")), 0);
    QVERIFY(accounts.contains(account));
    QVERIFY(directions.contains(QStringLiteral("Out")));
    QVERIFY(statuses.contains(QStringLiteral("Initializing Modem")));
    QVERIFY(std::any_of(statuses.cbegin(), statuses.cend(),
        [](const QString &s) { return s.startsWith(QLatin1String("Dialing ")); }));

    // The next call enables the button again, and runs to its end.
    m_fixture->panels().panel(1).setLineSpeed(0);
    statuses.clear();
    clicked = false;
    // Still true from the first call. Without clearing it, the check after the second call would
    // pass even if the button had stayed disabled.
    enabledSeen = false;
    insertDueJob(db, id, Direction::Upload);
    // Waited on in the log, the call's lasting record; the button is looked
    // at as each report came, since a loaded test may handle several
    // reports before it looks again.
    QVERIFY2(QTest::qWaitFor(
                 [&] { return logRows(db, account).contains(QStringLiteral("Job completed")); }, 120000),
        qPrintable(statuses.join(u'|')));
    QVERIFY2(enabledSeen, qPrintable(statuses.join(u'|')));
    QVERIFY(QTest::qWaitFor(
        [&] { return label(window, "lblStatus")->text() == QLatin1String("Off Line"); }, 30000));
    // An unthrottled call's "Updating DataBase" may last less than one report
    // period, so the window need not show it: the server's status record has it.
    QVERIFY2(
        m_fixture->server().statuses(QStringLiteral("com1")).contains(QStringLiteral("Updating DataBase")),
        qPrintable(m_fixture->server().statuses(QStringLiteral("com1")).join(u'|')));
    QVERIFY(!abort->isEnabled());
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));

    // Every status the server set during both calls, the data groups'
    // transfer titles among them, shows whole.
    const QStringList set = m_fixture->server().statuses(QStringLiteral("com1"));
    // Makes sure that a long transfer title is in the list; without it the loop below could pass
    // on short texts alone.
    QVERIFY2(set.contains(QStringLiteral("Uploading Accessory Modules Dependent Data From Panel")),
        qPrintable(set.join(u'|')));
    QLabel *status = label(window, "lblStatus");
    for (const QString &text : set) {
        reportStatus(window, text);
        QVERIFY2(showsWhole(status), qPrintable(text));
    }
}

// A row gives an optional report that sets the scene, the report under test and the state expected
// after both. The changeRules() function reports an idle port before either, so an empty first
// report means that the row starts from idle.
void tst_frmKolvatus::changeRules_data()
{
    QTest::addColumn<QStringList>("beforeItems");
    QTest::addColumn<QVariantList>("beforeValues");
    QTest::addColumn<QStringList>("reportItems"); // in the order of one report
    QTest::addColumn<QVariantList>("reportValues");
    QTest::addColumn<bool>("abortEnabled");
    QTest::addColumn<bool>("hangUpEnabled");
    QTest::addColumn<int>("progress");

    const QString direction = QStringLiteral("Call_Direction");
    const QString status = QStringLiteral("Status");
    const QString hangUp = QStringLiteral("HangUp_Redial");
    const QString load = QStringLiteral("Load_Progress");
    const QStringList out { direction };
    const QVariantList outValue { QStringLiteral("Out") };
    // Progress and hang-up travel as 16-bit integers, the same type the tests write to the server,
    // so the window gets the variant type it meets in use.
    auto i16 = [](int v) { return QVariant::fromValue<qint16>(qint16(v)); };

    // A direction that is not empty enables the abort button. Hang-up stays disabled because the
    // idle report before it gave the value 2.
    QTest::newRow("a call enables abort")
        << QStringList() << QVariantList() << out << outValue << true << false << 0;
    // The final steps are recognised whatever their case; this row and the next show it with
    // capitals and with small letters.
    QTest::newRow("a final step in capitals")
        << out << outValue << QStringList { status } << QVariantList { QStringLiteral("UPDATING DATABASE") }
        << false << false << 0;
    QTest::newRow("sending commands in small letters")
        << out << outValue << QStringList { status }
        << QVariantList { QStringLiteral("sending commands to panel") } << false << false << 0;
    QTest::newRow("time and date") << out << outValue << QStringList { status }
                                   << QVariantList { QStringLiteral("Setting the panel's time and date") }
                                   << false << false << 0;
    // The whole text is compared, not its beginning: the added word makes it an ordinary status,
    // and the button stays enabled.
    QTest::newRow("a status that contains a final step")
        << out << outValue << QStringList { status }
        << QVariantList { QStringLiteral("Updating DataBase now") } << true << false << 0;
    QTest::newRow("another status leaves it")
        << out << outValue << QStringList { status } << QVariantList { QStringLiteral("Uploading Zones") }
        << true << false << 0;
    // Items take effect one by one in the order of the report, and the last one decides. Here Out
    // enables the button and the final step disables it again; the next row has the same two items
    // the other way round and ends enabled.
    QTest::newRow("direction, then final step in one report")
        << QStringList() << QVariantList() << QStringList { direction, status }
        << QVariantList { QStringLiteral("Out"), QStringLiteral("Updating DataBase") } << false << false << 0;
    QTest::newRow("final step, then direction in one report")
        << QStringList() << QVariantList() << QStringList { status, direction }
        << QVariantList { QStringLiteral("Updating DataBase"), QStringLiteral("Out") } << true << false << 0;
    QTest::newRow("the call ends") << out << outValue << out << QVariantList { QString() } << false << false
                                   << 0;
    QTest::newRow("dialling: hang-up 0") << QStringList() << QVariantList() << QStringList { hangUp }
                                         << QVariantList { i16(0) } << false << true << 0;
    QTest::newRow("hang-up asked: 1") << QStringList() << QVariantList() << QStringList { hangUp }
                                      << QVariantList { i16(1) } << false << true << 0;
    // Starts from 0, which enables the button, so that the 2 has something to switch off.
    QTest::newRow("no dialling: 2") << QStringList { hangUp } << QVariantList { i16(0) }
                                    << QStringList { hangUp } << QVariantList { i16(2) } << false << false
                                    << 0;
    QTest::newRow("full progress") << QStringList() << QVariantList() << QStringList { load }
                                   << QVariantList { i16(100) } << false << false << 100;
    QTest::newRow("empty progress") << QStringList { load } << QVariantList { i16(100) }
                                    << QStringList { load } << QVariantList { i16(0) } << false << false << 0;
}

// Reports as the port's group hands them over: the server lets no client
// write the status items, so the reports of the table are the window's own
// change event with the items in the table's order.
void tst_frmKolvatus::changeRules()
{
    QFETCH(QStringList, beforeItems);
    QFETCH(QVariantList, beforeValues);
    QFETCH(QStringList, reportItems);
    QFETCH(QVariantList, reportValues);
    QFETCH(bool, abortEnabled);
    QFETCH(bool, hangUpEnabled);
    QFETCH(int, progress);

    frmKolvatus window;
    // Turns item names into the handles the window expects: the place in itemNames() plus 1. The
    // first name gets 1; a name not in the list gives -1 + 1 = 0, which is the handle of no item.
    auto report = [&](const QStringList &items, const QVariantList &values) {
        QList<quint32> handles;
        for (const QString &item : items)
            handles << quint32(frmKolvatus::itemNames().indexOf(item) + 1);
        window.dataChange(1, handles, values, QList<quint16>(items.size(), Opc::QualityGood),
            QList<QDateTime>(items.size(), QDateTime::currentDateTime()));
    };
    // The idle port first, as the server's first report gives it.
    report(
        { QStringLiteral("Account_Number"), QStringLiteral("Call_Direction"), QStringLiteral("Load_Progress"),
            QStringLiteral("Status"), QStringLiteral("Abort_Job"), QStringLiteral("HangUp_Redial") },
        { QString(), QString(), QVariant::fromValue<qint16>(0), QStringLiteral("Off Line"), false,
            QVariant::fromValue<qint16>(2) });
    if (!beforeItems.isEmpty())
        report(beforeItems, beforeValues);
    report(reportItems, reportValues);

    QCOMPARE(button(window, "cmdAbortJob")->isEnabled(), abortEnabled);
    QCOMPARE(button(window, "cmdHangUpRedial")->isEnabled(), hangUpEnabled);
    QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("prgLoadProgress"))->value(), progress);
    // Rows without a status have nothing to compare. Where there is one, the label shows it as
    // reported, with its case unchanged, although the rules ignore case.
    const qsizetype s = reportItems.indexOf(QStringLiteral("Status"));
    if (s >= 0)
        QCOMPARE(label(window, "lblStatus")->text(), reportValues.at(s).toString());
}

// Unlike the status items, the hang-up item can be written by a client, so its rule is also tested
// along the whole way from the server to the button.
void tst_frmKolvatus::hangUpRedialFedByTheServer()
{
    ScriptedMessageBoxService boxes;
    OpcClient::OPCServer client;
    QVERIFY2(m_fixture->connect(client), qPrintable(m_fixture->errorString()));
    frmKolvatus window;
    window.setCommunicationsServer(&client);
    window.setPortName(QStringLiteral("com1"));
    QVERIFY(window.load());
    QVERIFY(window.portGroup()->setUpdateRate(50));
    QPushButton *hangUp = button(window, "cmdHangUpRedial");
    QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblStatus")->text(), QStringLiteral("Off Line"), 30000);
    QVERIFY(!hangUp->isEnabled());
    const QString item = portItem(QStringLiteral("HangUp_Redial"));
    // Each value turns the button round: enabled, disabled, enabled, disabled, starting from
    // disabled. A wait can therefore not be met by the state the previous value left.
    for (const int value : { 0, 2, 1, 2 }) {
        QVERIFY(m_fixture->writeItems({ item }, { QVariant::fromValue<qint16>(qint16(value)) }));
        QTRY_COMPARE_WITH_TIMEOUT(hangUp->isEnabled(), value != 2, 30000);
    }
    // The button writes 1, and stays enabled.
    QVERIFY(m_fixture->writeItems({ item }, { QVariant::fromValue<qint16>(0) }));
    QTRY_VERIFY_WITH_TIMEOUT(hangUp->isEnabled(), 30000);
    hangUp->click();
    QVERIFY(hangUp->isEnabled());
    // Read on the server, past the window, to show that the click really wrote the value.
    QCOMPARE(m_fixture->readItem(item).toInt(), 1);
    // Puts the port back to its idle value.
    QVERIFY(m_fixture->writeItems({ item }, { QVariant::fromValue<qint16>(2) }));
    QTRY_VERIFY_WITH_TIMEOUT(!hangUp->isEnabled(), 30000);
    QVERIFY(boxes.texts().isEmpty());
}

void tst_frmKolvatus::wholeStatusShows_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("fits"); // in the label's lines
    // The window's class names its own longest texts, so a text added there is tested here without
    // a new row.
    for (const QString &text : frmKolvatus::longestStatuses())
        QTest::newRow(qPrintable(text)) << text << true;
    QTest::newRow("checking the panel") << QStringLiteral("Checking panel type and account number") << true;
    QTest::newRow("modem of a two-digit port")
        << QStringLiteral("Modem Failed to Initialize on com10") << true;
    QTest::newRow("idle") << QStringLiteral("Off Line") << true;
    // Too long for the label on purpose; this row is the one that expects a tool tip.
    QTest::newRow("a database's long error")
        << QStringLiteral("Error: ERROR:  could not serialize access due to concurrent update while "
                          "reading table tblCustomer of the account's folder on the shared database server")
        << false;
}

// The status is shown whole in its lines; a text longer than any the
// server composes itself is whole under the pointer.
void tst_frmKolvatus::wholeStatusShows()
{
    QFETCH(QString, status);
    QFETCH(bool, fits);
    frmKolvatus window;
    // The label has its final size only once the window is laid out and on the screen, and
    // showsWhole() measures against that size.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel *label = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    reportStatus(window, status);
    // The label holds the full text even where it cannot show all of it.
    QCOMPARE(label->text(), status);
    QCOMPARE(showsWhole(label), fits);
    // The tip is set exactly when the text does not fit, so it does not repeat what can be read
    // anyway.
    QCOMPARE(label->toolTip(), fits ? QString() : status);
    // A short status after it takes the tip away again.
    reportStatus(window, QStringLiteral("Connected"));
    QCOMPARE(label->toolTip(), QString());

    const QString shot = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    // A picture is taken for one row only, and only on request through the environment. The status
    // has to be reported again because Connected has replaced it.
    if (!shot.isEmpty() && status == frmKolvatus::longestStatuses().first()) {
        reportStatus(window, status);
        window.grab().save(shot + QStringLiteral("/frmKolvatus.png"));
    }
}

// The class is declared in a source file and not in a header, so the meta-object code made for it
// has to be included after it.
QTEST_MAIN(tst_frmKolvatus)
#include "tst_frmKolvatus.moc"
