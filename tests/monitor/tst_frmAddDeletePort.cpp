/*
 * Drives the port dialog against a real server and compares three views after each command: the
 * dialog's lists, the message boxes it raised, and the ports as the fixture browses them through a
 * client of its own. One server and one client connection serve all the tests, so init deletes
 * whatever ports the test before left. The busy wait, its message and its handler are static in
 * OPCServer and outlive a dialog, which is why tests that change them put them back. The last two
 * tests go further, through the main window and with the server process stopped for a while.
 */
#include "MonitorFixture.h"
#include "e2e/E2eJobs.h"
#include "monitor/KolvatServer.h"
#include "monitor/ServerBusyWait.h"
#include "monitor/frmAddDeletePort.h"
#include "monitor/frmKolvatus.h"
#include "monitor/frmKolvatusParent.h"
#include "monitor/frmPortConfig.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCServer.h"
#include "support/ScriptedMessageBoxService.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace E2eJobs;

// Adding and deleting the server's ports: each command written to the
// server, and a new browse deciding whether it took effect.
class tst_frmAddDeletePort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void addsAndDeletesCom3();
    void listsOnlyCom1ToCom9();
    void nothingSelected_data();
    void nothingSelected();
    void nothingChosenAfterADelete_data();
    void nothingChosenAfterADelete();
    void portThatCannotBeOpenedGives343();
    void deletingAPortWithARunningJobGives345();
    void failedCommandGives346AndLaterCommandsWork();
    void mainWindowReopensTheStatusWindows();
    void slowServerShowsTheBusyMessage();

private:
    static QStringList entries(QListWidget *list);
    // Makes the port the list's current item, as the buttons expect before a click. The name has
    // to match exactly one entry.
    static void select(QListWidget *list, const QString &port);
    std::unique_ptr<MonitorFixture> m_fixture;
    // Declared after the fixture, so that it is destroyed before the server it is connected to.
    std::unique_ptr<OpcClient::OPCServer> m_client;
};

QStringList tst_frmAddDeletePort::entries(QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

void tst_frmAddDeletePort::select(QListWidget *list, const QString &port)
{
    const QList<QListWidgetItem *> found = list->findItems(port, Qt::MatchExactly);
    // A check that fails here returns from this helper only; the test is marked as failed but its
    // next lines still run.
    QVERIFY(found.size() == 1);
    list->setCurrentItem(found.first());
}

void tst_frmAddDeletePort::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_fixture = std::make_unique<MonitorFixture>(4);
    // com1 to com3 and com10 go to panels; com4 to com9 to devices that do
    // not exist.
    QVERIFY2(m_fixture->panels().start(), qPrintable(m_fixture->panels().errorString()));
    // The position in the list decides the port: entry 0 is com1. Three panels, six missing
    // devices and the fourth panel make ten entries, so com10 is panel 4 and com5 is
    // /nonexistent/ttyKorvel5.
    const QStringList panels = m_fixture->panels().devices();
    QStringList devices = panels.mid(0, 3);
    for (int n = 4; n <= 9; ++n)
        devices << QStringLiteral("/nonexistent/ttyKorvel%1").arg(n);
    devices << panels.at(3);
    // Zero ports are configured here, as each test adds the ones it needs.
    QVERIFY2(m_fixture->startServer(devices, 0), qPrintable(m_fixture->errorString()));
    // The login that mainWindowReopensTheStatusWindows types into the login window.
    m_fixture->addOperator(QStringLiteral("boss"), QStringLiteral("Secret"), 255);
    m_client = std::make_unique<OpcClient::OPCServer>();
    QVERIFY2(m_fixture->connect(*m_client), qPrintable(m_fixture->errorString()));
}

void tst_frmAddDeletePort::cleanupTestCase()
{
    // The client lets go of its connection before the fixture stops the server at the other end.
    m_client.reset();
    m_fixture.reset();
}

// Every test starts from a server without ports.
void tst_frmAddDeletePort::init()
{
    // The list is browsed once, before the first delete, so deleting does not disturb the loop.
    // Several tests end with ports still there: com10 after listsOnlyCom1ToCom9, com2 after
    // slowServerShowsTheBusyMessage.
    for (const QString &port : m_fixture->ports())
        QVERIFY(m_fixture->writeItems(
            { KolvatServer::PortSettingsItem }, { frmAddDeletePort::deleteCommand(port) }));
    // Browsed anew, since a write that was accepted does not by itself show that the port is gone.
    QCOMPARE(m_fixture->ports(), QStringList());
}

void tst_frmAddDeletePort::addsAndDeletesCom3()
{
    ScriptedMessageBoxService boxes;
    const int waitBefore = OpcClient::OPCServer::busyWait();
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add/Delete Port"));
    QCOMPARE(entries(dialog.inUsePorts()), QStringList());
    // All of com1 to com9 are on offer, including the six whose devices do not exist: whether a
    // port can be opened shows only when it is added.
    QCOMPARE(entries(dialog.availablePorts()).size(), 9);
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"));
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("cmdDelete"));
    QVERIFY(add->isEnabled());

    select(dialog.availablePorts(), QStringLiteral("com3"));
    add->click();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // Seen through the fixture's own client, so the dialog's lists are not the only witness.
    QCOMPARE(m_fixture->ports(), QStringList { QStringLiteral("com3") });
    QCOMPARE(entries(dialog.inUsePorts()), QStringList { QStringLiteral("com3") });
    QVERIFY(!entries(dialog.availablePorts()).contains(QStringLiteral("com3")));
    // Adding is possible only while none of com1 to com9 is in use, so the first port added
    // disables the button; deleting it below enables it again.
    QVERIFY(!add->isEnabled());
    QVERIFY(remove->isEnabled());
    // The wait is static, so a value left behind by the dialog would apply to every later call of
    // this process.
    QCOMPARE(OpcClient::OPCServer::busyWait(), waitBefore);
    // The new port has the monitor's modem settings and the server's
    // defaults, and its modem was made ready.
    QVERIFY(m_fixture->writeItems(
        { KolvatServer::PortSettingsItem }, { frmPortConfig::selectCommand(QStringLiteral("com3")) }));
    // The settings item shows the port named by the select command just written. Write and read
    // use two separate clients, so this relies on the server keeping the selection between
    // connections.
    const QString settings = m_fixture->readItem(KolvatServer::PortSettingsItem).toString();
    QCOMPARE(frmPortConfig::getSettingValue(settings, QStringLiteral("Initialization String")),
        QStringLiteral("&F&D2S7=150S0=0%C0"));
    QCOMPARE(
        frmPortConfig::getSettingValue(settings, QStringLiteral("Dial Suffix")), QStringLiteral(",@#999"));
    QCOMPARE(frmPortConfig::getSettingValue(settings, QStringLiteral("DTE to DCE baud rate")),
        QStringLiteral("19200"));
    // The setting is stored without the AT prefix and reaches the modem with it:
    // &F&D2S7=150S0=0%C0 becomes AT&F&D2S7=150S0=0%C0. It is polled for up to ten seconds, as a
    // port that is listed need not have set up its modem yet.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // The modem is given the added port's initialisation, which it accepts.
                     return m_fixture->panels().panel(3).modemCommands().contains(
                         QStringLiteral("AT&F&D2S7=150S0=0%C0"));
                 },
                 10000),
        qPrintable(m_fixture->panels().panel(3).modemCommands().join(u'|')));
    // No group is left behind.
    QCOMPARE(m_client->opcGroups()->count(), 0);

    select(dialog.inUsePorts(), QStringLiteral("com3"));
    remove->click();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(m_fixture->ports(), QStringList());
    QCOMPARE(entries(dialog.inUsePorts()), QStringList());
    // The port returns to its place in the order instead of the end: index 2, after com1 and com2.
    QCOMPARE(dialog.availablePorts()->item(2)->text(), QStringLiteral("com3"));
    QCOMPARE(entries(dialog.availablePorts()).size(), 9);
    QVERIFY(add->isEnabled());
    QCOMPARE(m_client->opcGroups()->count(), 0);
}

void tst_frmAddDeletePort::listsOnlyCom1ToCom9()
{
    ScriptedMessageBoxService boxes;
    // Written straight to the server, as the dialog offers no com10 to add.
    QVERIFY(m_fixture->writeItems(
        { KolvatServer::PortSettingsItem }, { frmAddDeletePort::addCommand(QStringLiteral("com10")) }));
    QVERIFY(m_fixture->writeItems(
        { KolvatServer::PortSettingsItem }, { frmAddDeletePort::addCommand(QStringLiteral("com2")) }));
    // Both ports are on the server, so com10 being absent from the lists below is the dialog's
    // doing and not a failed add.
    QCOMPARE(m_fixture->ports().size(), 2);
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    QCOMPARE(entries(dialog.inUsePorts()), QStringList { QStringLiteral("com2") });
    // Nine names less com2 leave eight; com10 appears in neither list.
    QCOMPARE(entries(dialog.availablePorts()),
        (QStringList { QStringLiteral("com1"), QStringLiteral("com3"), QStringLiteral("com4"),
            QStringLiteral("com5"), QStringLiteral("com6"), QStringLiteral("com7"), QStringLiteral("com8"),
            QStringLiteral("com9") }));
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->isEnabled());
    const QString shot = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    // A picture is saved only when the environment names a folder; the checks don't depend on it.
    if (!shot.isEmpty()) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(shot + QStringLiteral("/frmAddDeletePort.png"));
    }

    // Deleting com2 enables adding again: com10 does not count.
    select(dialog.inUsePorts(), QStringLiteral("com2"));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(entries(dialog.availablePorts()).at(1), QStringLiteral("com2"));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->isEnabled());
    QCOMPARE(m_fixture->ports(), QStringList { QStringLiteral("com10") });
    QVERIFY(boxes.texts().isEmpty());
}

void tst_frmAddDeletePort::nothingSelected_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << QStringLiteral("cmdAdd")
                         << QStringLiteral("Error # 342:  Port to add has not been selected.");
    QTest::newRow("delete") << QStringLiteral("cmdDelete")
                            << QStringLiteral("Error # 344:  Port to delete has not been selected.");
}

void tst_frmAddDeletePort::nothingSelected()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    ScriptedMessageBoxService boxes;
    // Values that differ from the defaults, so that restoring them can be told from resetting to 0
    // and an empty text.
    OpcClient::OPCServer::setBusyWait(1234);
    OpcClient::OPCServer::setBusyMessage(QStringLiteral("before"));
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    // Leaves nothing chosen for the add row. For the delete row the list of ports in use is empty
    // anyway, since init removed them all.
    dialog.availablePorts()->setCurrentRow(-1);
    dialog.findChild<QPushButton *>(button)->click();
    QCOMPARE(boxes.texts(), QStringList { message });
    QCOMPARE(boxes.last().title, QStringLiteral("Add/Delete Port"));
    // The message comes instead of a command: the server still has no ports.
    QCOMPARE(m_fixture->ports(), QStringList());
    // The busy wait and message are back, and the controls enabled.
    QCOMPARE(OpcClient::OPCServer::busyWait(), 1234);
    QCOMPARE(OpcClient::OPCServer::busyMessage(), QStringLiteral("before"));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("cmdOk"))->isEnabled());
    // Put back by hand, as later tests compare the wait with 0.
    OpcClient::OPCServer::setBusyWait(0);
    OpcClient::OPCServer::setBusyMessage(QString());
}

void tst_frmAddDeletePort::nothingChosenAfterADelete_data()
{
    QTest::addColumn<QString>("port");
    // The three rows cover the neighbours a list could move to: com3 has one only before it, com1
    // only after it, com2 on both sides.
    QTest::newRow("the last") << QStringLiteral("com3");
    QTest::newRow("the first") << QStringLiteral("com1");
    QTest::newRow("between two") << QStringLiteral("com2");
}

// The entry next to a deleted one is not chosen in its place: a second ">>"
// deletes nothing.
void tst_frmAddDeletePort::nothingChosenAfterADelete()
{
    QFETCH(QString, port);
    ScriptedMessageBoxService boxes;
    const QStringList ports { QStringLiteral("com1"), QStringLiteral("com2"), QStringLiteral("com3") };
    for (const QString &p : ports)
        QVERIFY(
            m_fixture->writeItems({ KolvatServer::PortSettingsItem }, { frmAddDeletePort::addCommand(p) }));
    QCOMPARE(m_fixture->ports(), ports);
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    // The window has to be on screen, because the clicks below are aimed at the position of an
    // entry and give the list the focus, which select() does not.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *inUse = dialog.inUsePorts();
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("cmdDelete"));

    // Chosen as an operator does, with the list in focus.
    const QList<QListWidgetItem *> found = inUse->findItems(port, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(inUse->viewport(), Qt::LeftButton, {}, inUse->visualItemRect(found.first()).center());
    QCOMPARE(inUse->selectedItems().size(), 1);
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // For com2 this leaves com1 and com3, and both the server and the list must agree with it.
    QStringList left = ports;
    left.removeOne(port);
    QCOMPARE(m_fixture->ports(), left);
    QCOMPARE(entries(inUse), left);
    // A list widget keeps its selection and its current item apart, so both have to be empty for
    // nothing to count as chosen.
    QVERIFY(inUse->selectedItems().isEmpty());
    QVERIFY(!inUse->currentItem());
    QVERIFY(dialog.availablePorts()->selectedItems().isEmpty());

    // The button still works, as two ports are in use, but with nothing chosen it must end in the
    // message and leave both ports alone.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(
        boxes.texts(), QStringList { QStringLiteral("Error # 344:  Port to delete has not been selected.") });
    QCOMPARE(m_fixture->ports(), left);
    QCOMPARE(entries(inUse), left);
}

void tst_frmAddDeletePort::portThatCannotBeOpenedGives343()
{
    ScriptedMessageBoxService boxes;
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    // One of the ports whose device path does not exist, so the server cannot open it.
    select(dialog.availablePorts(), QStringLiteral("com5"));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Error # 343:  Port:  com5 could not be added.") });
    QCOMPARE(boxes.last().title, QStringLiteral("Add/Delete Port"));
    // The failed port is neither left on the server nor lost from the dialog: it is still on
    // offer, and with nothing in use adding stays enabled.
    QCOMPARE(m_fixture->ports(), QStringList());
    QCOMPARE(entries(dialog.inUsePorts()), QStringList());
    QVERIFY(entries(dialog.availablePorts()).contains(QStringLiteral("com5")));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->isEnabled());
}

void tst_frmAddDeletePort::deletingAPortWithARunningJobGives345()
{
    ScriptedMessageBoxService boxes;
    DbConnection &db = m_fixture->db();
    const QString account = QStringLiteral("00008001");
    const qint32 id = createFilled(db, account);
    PanelFarm::Panel panel;
    // A slow line stretches the call, so that it is still running when the delete is tried.
    panel.lineSpeed = 9600;
    m_fixture->panels().setPanel(1, panel);
    // The panel gets the counts of the filled account and contents of its own, so the upload has
    // data to move.
    m_fixture->panels().panel(1).setMemory(countsOf(db, id));
    m_fixture->panels().fill(1, 5);

    // A port whose modem answers to its initialization.
    QVERIFY(m_fixture->writeItems({ KolvatServer::PortSettingsItem },
        { QStringLiteral("Communications port = com1;Initialization String=AT&F&D2S7=150S0=0%C0") }));
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    QCOMPARE(entries(dialog.inUsePorts()), QStringList { QStringLiteral("com1") });

    insertDueJob(db, id, Direction::Upload);
    const QString status = KolvatServer::portItemId(QStringLiteral("com1"), QStringLiteral("Call_Direction"));
    // The delete has to meet a running call. Until the direction reads Out the job may still be
    // waiting to be scheduled, and the port would be idle.
    QVERIFY(QTest::qWaitFor(
        [&] { return m_fixture->readItem(status).toString() == QLatin1String("Out"); }, 60000));
    select(dialog.inUsePorts(), QStringLiteral("com1"));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(
        boxes.texts(), QStringList { QStringLiteral("Error # 345:  Port:  com1 could not be deleted.") });
    // The refused port stays in the dialog's list and on the server alike.
    QCOMPARE(entries(dialog.inUsePorts()), QStringList { QStringLiteral("com1") });
    QCOMPARE(m_fixture->ports(), QStringList { QStringLiteral("com1") });

    // The call is ended, and then the port goes.
    QVERIFY(m_fixture->writeItems(
        { KolvatServer::portItemId(QStringLiteral("com1"), QStringLiteral("Abort_Job")) },
        { QVariant::fromValue<qint16>(1) }));
    // Two separate conditions: first the job row leaves the database, then the port stops showing
    // a direction. Only after both is the port taken to be free for the second delete.
    QVERIFY(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return m_fixture->readItem(status).toString().isEmpty(); }, 30000));
    // The panel is shared by all the tests, so its slow line is undone here.
    m_fixture->panels().panel(1).setLineSpeed(0);
    // Drops the 345 message, so that the next check sees only what the second delete raises.
    boxes.clear();
    select(dialog.inUsePorts(), QStringLiteral("com1"));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(m_fixture->ports(), QStringList());
}

void tst_frmAddDeletePort::failedCommandGives346AndLaterCommandsWork()
{
    ScriptedMessageBoxService boxes;
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    // A group of that name on the same connection: the server refuses the
    // command's group.
    OpcClient::OPCGroup *squatter = m_client->opcGroups()->add(QStringLiteral("AddDelete"));
    QVERIFY(squatter);
    select(dialog.availablePorts(), QStringLiteral("com2"));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    // Two messages in this order: the command itself fails with 346, then the browse that follows
    // finds no com2 and gives 343.
    QCOMPARE(boxes.texts(),
        (QStringList {
            QStringLiteral("Error # 346:  An error occurred while attempting to add or delete a port"),
            QStringLiteral("Error # 343:  Port:  com2 could not be added.") }));
    QCOMPARE(m_fixture->ports(), QStringList());
    // Frees the name, so the next command can create its group on the same connection.
    QVERIFY(m_client->opcGroups()->remove(QStringLiteral("AddDelete")));

    boxes.clear();
    // Clicked without selecting again: com2 has to be still chosen after the failure.
    dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(m_fixture->ports(), QStringList { QStringLiteral("com2") });
    // Counts the removed squatter as well as the command's own group, which must not outlive the
    // command.
    QCOMPARE(m_client->opcGroups()->count(), 0);
}

void tst_frmAddDeletePort::mainWindowReopensTheStatusWindows()
{
    ScriptedMessageBoxService boxes;
    QVERIFY(m_fixture->writeItems(
        { KolvatServer::PortSettingsItem }, { frmAddDeletePort::addCommand(QStringLiteral("com1")) }));
    frmKolvatusParent window;
    // The bus is handed over before startUp, which connects and opens one status window for com1.
    window.setBus(m_fixture->bus());
    QVERIFY(window.startUp());
    window.show();
    QCOMPARE(window.statusWindows().size(), 1);
    // Set up before the action is triggered, because the trigger does not return until the modal
    // login window has closed. The fields are found by their object names.
    MonitorFixture::onNextModal([](QWidget *login) {
        login->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(QStringLiteral("boss"));
        login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Secret"));
        login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    window.loginAction()->trigger();
    QVERIFY(window.isPortManagementEnabled());

    // While the dialog is up the status windows are closed and port
    // management is disabled; afterwards the windows follow the ports.
    int windowsMeanwhile = -1;
    bool enabledMeanwhile = true;
    MonitorFixture::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmAddDeletePort *>(modal);
        // Inside the lambda a failed check leaves only the lambda.
        QVERIFY(dialog);
        windowsMeanwhile = int(window.statusWindows().size());
        enabledMeanwhile = window.isPortManagementEnabled();
        // The order matters: com1 goes first, as adding is disabled while it is in use. The click
        // on cmdOk comes last, since it closes the dialog and lets the trigger return.
        select(dialog->inUsePorts(), QStringLiteral("com1"));
        dialog->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
        select(dialog->availablePorts(), QStringLiteral("com2"));
        dialog->findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    window.addDeleteAction()->trigger();
    QCOMPARE(windowsMeanwhile, 0);
    QVERIFY(!enabledMeanwhile);
    QVERIFY(window.isPortManagementEnabled());
    // One window before and one after, but for com2 now: the windows were opened from the new
    // ports and not simply shown again.
    QCOMPARE(window.statusWindows().size(), 1);
    QCOMPARE(window.statusWindows().first()->portName(), QStringLiteral("com2"));
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // The status window and nothing else holds a group.
    QCOMPARE(window.communicationsServer()->opcGroups()->count(), 1);
}

// A server that does not answer within the command's wait: the operator is
// told, the command completes once the server answers, and the notice goes.
void tst_frmAddDeletePort::slowServerShowsTheBusyMessage()
{
    ScriptedMessageBoxService boxes;
    // The handler is what brings up the notice when a call outlasts the wait; it is static and is
    // taken away again after the click.
    OpcClient::OPCServer::setBusyHandler(&ServerBusyWait::showNotice);
    frmAddDeletePort dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    select(dialog.availablePorts(), QStringLiteral("com2"));

    // Signals go to the server's process: SIGSTOP freezes it without ending it or closing its
    // connections, and SIGCONT lets it go on.
    const pid_t server = pid_t(m_fixture->server().pid());
    QString shown;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        // The click below does not return until the command is over, so the notice can be seen
        // only from a timer that fires while the call waits. The first text is kept before the
        // server is woken, because the notice goes once the answer comes; a text already kept
        // stops further signals.
        if (!ServerBusyWait::noticeText().isEmpty() && shown.isEmpty()) {
            shown = ServerBusyWait::noticeText();
            ::kill(server, SIGCONT);
        }
    });
    watch.start(50);
    ::kill(server, SIGSTOP);
    // The signal after the click wakes the server even if no notice ever appeared, so that the
    // checks and the next init do not wait on a frozen process. For a server already running it
    // changes nothing.
    dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    ::kill(server, SIGCONT);
    OpcClient::OPCServer::setBusyHandler({});

    QCOMPARE(shown, QStringLiteral("Server is busy adding ports please wait."));
    // The notice is gone, and the delayed command counts as a plain success: no message, com2 in
    // use and the wait back at 0.
    QCOMPARE(ServerBusyWait::noticeText(), QString());
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(entries(dialog.inUsePorts()), QStringList { QStringLiteral("com2") });
    QCOMPARE(OpcClient::OPCServer::busyWait(), 0);
}

// The dialogs are widgets and need the full QApplication this macro sets up.
QTEST_MAIN(tst_frmAddDeletePort)
#include "tst_frmAddDeletePort.moc"
