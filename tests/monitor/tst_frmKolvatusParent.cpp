/*
 * Starts the main window against real servers and checks what startUp() leaves behind: the
 * registered program id, the stacked status windows, the locked port management and, when a start
 * fails, the message and the absence of a connection. Most tests share a fixture with two ports.
 * Those that need another number of ports, or a server that dies, start a ServerProcess of their
 * own on the same database and reach it over a named bus connection, which they close after the
 * window is gone. Modal dialogs are answered by handlers that must be set before the action that
 * opens the dialog, as triggering it blocks until the dialog closes.
 */
#include "MonitorFixture.h"
#include "common/General.h"
#include "monitor/KolvatServer.h"
#include "monitor/frmKolvatus.h"
#include "monitor/frmKolvatusParent.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCServer.h"
#include "platform/ui/HelpService.h"
#include "support/ScriptedMessageBoxService.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The main window: start-up against the real server, the status windows it
// opens, the login that unlocks port management, and the starts that fail.
class tst_frmKolvatusParent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUpRegistersAndHandsItsIdToTheServer();
    void statusWindowsAreStackedInBrowseOrder();
    void manyPortsStayOnTheScreenAndScroll();
    void captionShowsWhole_data();
    void captionShowsWhole();
    void serverIdIsWrittenAtEveryStartAndOutlivesTheServer();
    void login_data();
    void login();
    void unreachableServerEndsStartUpWith272();
    void missingDatabaseEndsStartUpWith270();
    void configureWithoutPortsGives274();
    void serverGoneIsToldAndKolvatKeepsRunning();
    void helpMenu_data();
    void helpMenu();

private:
    // Gives the id under which this computer is registered, or -1 if there is none.
    qint64 registeredId();
    // The database and the server behind it outlive each test. A later test therefore finds this
    // computer already registered and the server's id item already written.
    std::unique_ptr<MonitorFixture> m_fixture;
};

void tst_frmKolvatusParent::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_fixture = std::make_unique<MonitorFixture>(2);
    QVERIFY2(m_fixture->start(2), qPrintable(m_fixture->errorString()));
    // The two accounts differ in their authority: login() expects the first to unlock port
    // management and the second to be refused although its password is right.
    m_fixture->addOperator(QStringLiteral("boss"), QStringLiteral("Secret"), 255);
    m_fixture->addOperator(QStringLiteral("clerk"), QStringLiteral("Clerk1"), 85);
}

void tst_frmKolvatusParent::cleanupTestCase()
{
    m_fixture.reset();
}

qint64 tst_frmKolvatusParent::registeredId()
{
    // An apostrophe in the computer's name is looked up as a space, so O'NEIL is searched as O
    // NEIL. The lookup has to use the same form as the stored row, or a registered computer would
    // seem to be missing.
    QSqlQuery rows = m_fixture->db().exec(
        QStringLiteral(
            "SELECT \"id\" FROM \"tblProcessId\" WHERE \"ProcessType\" = 1 AND \"ComputerName\" = ?"),
        { QString(General::localComputerName()).replace(u'\'', u' ') });
    return rows.next() ? rows.value(0).toLongLong() : -1;
}

void tst_frmKolvatusParent::startUpRegistersAndHandsItsIdToTheServer()
{
    ScriptedMessageBoxService boxes;
    frmKolvatusParent window;
    // The bus must be set before startUp(), which connects to the server over it.
    window.setBus(m_fixture->bus());
    QVERIFY(window.startUp());
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));

    const qint64 id = registeredId();
    QVERIFY(id > 0);
    // Counted over all computers, so a second row written under another name would be noticed too.
    QCOMPARE(m_fixture->database()
                 .connection()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblProcessId\" WHERE \"ProcessType\" = 1"))
                 .toInt(),
        1);
    // The server's item holds the id from the table: the two places must agree after a start.
    QCOMPARE(m_fixture->readItem(KolvatServer::ServerIdItem).toLongLong(), id);
    // The doubled backslash is a single one in the title: a computer called vm gives vm\Korvel
    // Communications Server.
    QCOMPARE(window.windowTitle(),
        General::localComputerName() + QStringLiteral("\\Korvel Communications Server"));
    QVERIFY(!window.isPortManagementEnabled());
    QVERIFY(!window.logoutAction()->isEnabled());
    QVERIFY(window.loginAction()->isEnabled());
    // Only the status windows' groups stay on the server.
    QCOMPARE(window.communicationsServer()->opcGroups()->count(), 2);
}

void tst_frmKolvatusParent::statusWindowsAreStackedInBrowseOrder()
{
    ScriptedMessageBoxService boxes;
    frmKolvatusParent window;
    window.setBus(m_fixture->bus());
    QVERIFY(window.startUp());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QStringList ports = m_fixture->ports();
    // Checked first because the loop below uses the same index for the ports and for the windows.
    QCOMPARE(ports, (QStringList { QStringLiteral("com1"), QStringLiteral("com2") }));
    const QList<frmKolvatus *> windows = window.statusWindows();
    QCOMPARE(windows.size(), ports.size());
    // Sums up the heights of the frames above. The first frame belongs at 0 and the second at the
    // height of the first, with neither gap nor overlap.
    int top = 0;
    int bottom = 0;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QCOMPARE(windows.at(i)->portName(), ports.at(i));
        // The workspace wraps a status window in a frame of its own; position, height and title
        // are those of the frame, not of the window inside it.
        auto *frame = qobject_cast<QMdiSubWindow *>(windows.at(i)->parentWidget());
        QVERIFY(frame);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Job Status for %1.").arg(ports.at(i)));
        QCOMPARE(frame->pos(), QPoint(0, top));
        top += frame->height();
        bottom = frame->geometry().bottom();
        // Each shows its port's idle values, reported by the server.
        QTRY_COMPARE_WITH_TIMEOUT(windows.at(i)->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(),
            QStringLiteral("Off Line"), 30000);
    }
    // The workspace holds the stack, no wider than the least width or the
    // widest window needs.
    const QRect viewport = window.workspace()->viewport()->rect();
    // QRect::bottom() is the last row inside the rectangle: a stack of 200 rows ends at 199 and
    // needs a viewport of at least 200, hence greater and not equal.
    QVERIFY2(viewport.height() > bottom,
        qPrintable(QStringLiteral("%1 <= %2").arg(viewport.height()).arg(bottom)));
    QVERIFY(viewport.width() >= frmKolvatusParent::LeastContentWidth);
    QVERIFY(window.width() <= 1024 && window.height() <= 768);

    const QString shot = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (!shot.isEmpty()) {
        window.grab().save(shot + QStringLiteral("/frmKolvatusParent.png"));
        // The whole screen, with the window manager's frame where there is one.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot + QStringLiteral("/screen.png"));
    }

    // Closing the window removes every group it added.
    window.close();
    // The window object still exists here, so it is the closing that removes the windows and their
    // groups, not the destructor.
    QCOMPARE(window.statusWindows().size(), 0);
    QCOMPARE(window.communicationsServer()->opcGroups()->count(), 0);
}

// More ports than the screen holds: the window keeps within the screen's
// available area and its workspace scrolls to the last port.
void tst_frmKolvatusParent::manyPortsStayOnTheScreenAndScroll()
{
    // This test has its own panels and server, so the shared server keeps its two ports for the
    // tests that count them.
    constexpr int Ports = 6;
    PanelFarm panels(Ports);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    ServerProcess server(m_fixture->database().info());
    // The devices exist once the panels have been started, and the server is given them before its
    // own start.
    server.setPortDevices(panels.devices());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    {
        // This client only sets up the ports. Its block ends before the main window is made, so
        // the window meets a server with no other client of this test.
        OpcClient::OPCServer client;
        QVERIFY2(server.connect(client), qPrintable(server.errorString()));
        QVERIFY2(server.configure(client, Ports, 3), qPrintable(server.errorString()));
    }
    ScriptedMessageBoxService boxes;
    {
        frmKolvatusParent window;
        // The connection is kept by Qt under this name until disconnectFromBus() is called with
        // it. That happens after the inner block, when the window no longer uses it.
        window.setBus(QDBusConnection::connectToBus(server.busAddress(), QStringLiteral("many")));
        QVERIFY(window.startUp());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<frmKolvatus *> windows = window.statusWindows();
        QCOMPARE(windows.size(), Ports);
        auto *last = qobject_cast<QMdiSubWindow *>(windows.last()->parentWidget());
        QCOMPARE(windows.last()->portName(), QStringLiteral("com6"));

        const QRect available = window.screen()->availableGeometry();
        // Includes the window manager's frame, so the title bar and borders have to fit on the
        // screen as well.
        QVERIFY2(available.contains(window.frameGeometry()),
            qPrintable(QStringLiteral("%1x%2 on %3x%4")
                           .arg(window.frameGeometry().width())
                           .arg(window.frameGeometry().height())
                           .arg(available.width())
                           .arg(available.height())));
        QMdiArea *workspace = window.workspace();
        // The condition for the rest: unless the last window lies below the visible part, the
        // checks of the scroll bars would say nothing.
        QVERIFY(last->geometry().bottom() > workspace->viewport()->height());
        // The stack scrolls up and down; nothing needs scrolling across.
        QTRY_VERIFY(workspace->verticalScrollBar()->isVisible());
        QVERIFY(!workspace->horizontalScrollBar()->isVisible());
        // Scrolling moves the frames inside the viewport, so after going to the end the geometry
        // of the last frame can be compared directly with the visible rectangle.
        workspace->verticalScrollBar()->setValue(workspace->verticalScrollBar()->maximum());
        QVERIFY2(workspace->viewport()->rect().contains(last->geometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                           .arg(last->x())
                           .arg(last->y())
                           .arg(last->width())
                           .arg(last->height())
                           .arg(workspace->viewport()->width())
                           .arg(workspace->viewport()->height())));
        QTRY_COMPARE_WITH_TIMEOUT(windows.last()->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(),
            QStringLiteral("Off Line"), 30000);
        const QString shot = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
        if (!shot.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot + QStringLiteral("/scrolled.png"));

        // Stacked anew (as after Add/Delete) from the top, whatever was scrolled.
        window.sizeParentToChildren();
        // Before the call the bar stood at its end and the first frame lay above the visible part,
        // at a negative height. Both must be back at 0, since positions in the workspace count
        // from what is visible.
        QCOMPARE(workspace->verticalScrollBar()->value(), 0);
        QCOMPARE(window.statusWindows().first()->parentWidget()->pos(), QPoint(0, 0));
        QVERIFY(available.contains(window.frameGeometry()));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("many"));
    // Stopped last, after the window and the bus connection are gone.
    QVERIFY(server.stop());
}

void tst_frmKolvatusParent::captionShowsWhole_data()
{
    // The names reach from an empty one to one long enough to decide the width of the window.
    QTest::addColumn<QString>("computerName");
    QTest::newRow("unreadable") << QString();
    QTest::newRow("short") << QStringLiteral("vm");
    QTest::newRow("long") << QStringLiteral("DEALER-SERVICE-WORKSTATION-17");
}

// The caption in a bold title bar beside the window manager's buttons fits
// the window's width.
void tst_frmKolvatusParent::captionShowsWhole()
{
    QFETCH(QString, computerName);
    ScriptedMessageBoxService boxes;
    frmKolvatusParent window;
    window.setBus(m_fixture->bus());
    QVERIFY(window.startUp());
    // Replaces the title made from the real computer name, so the result does not depend on the
    // machine. The size is worked out again afterwards because the width has to follow the new
    // title.
    window.setWindowTitle(frmKolvatusParent::captionFor(computerName));
    window.sizeParentToChildren();
    QFont titleFont = window.font();
    titleFont.setBold(true);
    // Icon, minimise, maximise and close, at least.
    constexpr int Buttons = 4 * 16;
    // Measured in bold as an estimate of the title bar's font. With 64 pixels for the buttons, a
    // caption of 400 needs a window at least 464 wide.
    const int caption = QFontMetrics(titleFont).horizontalAdvance(window.windowTitle());
    QVERIFY2(caption + Buttons <= window.width(),
        qPrintable(QStringLiteral("%1 + %2 > %3").arg(caption).arg(Buttons).arg(window.width())));
    QVERIFY(window.width() <= window.screen()->availableGeometry().width());
}

void tst_frmKolvatusParent::serverIdIsWrittenAtEveryStartAndOutlivesTheServer()
{
    ScriptedMessageBoxService boxes;
    // Another value in the server's item: a start of an already registered
    // program writes its id again.
    QVERIFY(m_fixture->writeItems({ KolvatServer::ServerIdItem }, { QVariant::fromValue<qint16>(77) }));
    // Read back before the start, so that the id found later cannot be one left by an earlier
    // test.
    QCOMPARE(m_fixture->readItem(KolvatServer::ServerIdItem).toInt(), 77);
    {
        // The window is closed and destroyed before the item is read: the id has to remain on the
        // server without the program that wrote it.
        frmKolvatusParent window;
        window.setBus(m_fixture->bus());
        QVERIFY(window.startUp());
    }
    const qint64 id = registeredId();
    QCOMPARE(m_fixture->readItem(KolvatServer::ServerIdItem).toLongLong(), id);

    QVERIFY(m_fixture->server().stop());
    QVERIFY2(m_fixture->server().start(), qPrintable(m_fixture->server().errorString()));
    // The server process is a new one here, so the id must have been kept outside the old one. The
    // two ports outlast the restart in the same way.
    QCOMPARE(m_fixture->readItem(KolvatServer::ServerIdItem).toLongLong(), id);
    QCOMPARE(m_fixture->ports().size(), 2);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
}

void tst_frmKolvatusParent::login_data()
{
    // The logins are played in order, one for each time a dialog wants an answer. The messages are
    // all the texts shown meanwhile, in order, so an extra or a missing one fails the row.
    QTest::addColumn<QStringList>("logins"); // name:password, or "cancel"
    QTest::addColumn<bool>("startLoggedIn");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("messages");

    const QString noAuthority = QStringLiteral(
        "Error # 271:  You do not have the necessary authority to make configuration changes.");
    const QString abort = QStringLiteral("Do you wish to abort login process?");
    QTest::newRow("administrator") << QStringList { QStringLiteral("boss:Secret") } << false << true
                                   << QStringList {};
    // The refusal for lack of authority comes after a correct password and is followed by another
    // login dialog, which is why a second entry is needed.
    QTest::newRow("operator, then administrator")
        << QStringList { QStringLiteral("clerk:Clerk1"), QStringLiteral("boss:Secret") } << false << true
        << QStringList { noAuthority };
    QTest::newRow("operator, then cancel")
        << QStringList { QStringLiteral("clerk:Clerk1"), QStringLiteral("cancel") } << false << false
        << QStringList { noAuthority, abort };
    QTest::newRow("cancel") << QStringList { QStringLiteral("cancel") } << false << false
                            << QStringList { abort };
    // Port management was unlocked before; cancelling the new login asks the usual question and
    // leaves it locked.
    QTest::newRow("cancel while logged in logs out")
        << QStringList { QStringLiteral("cancel") } << true << false << QStringList { abort };
    QTest::newRow("wrong password, then administrator")
        << QStringList { QStringLiteral("boss:wrong"), QStringLiteral("boss:Secret") } << false << true
        << QStringList { QStringLiteral("Error # 200:  Invalid password or user name, please try again.") };
}

// Plays one login dialog after the other from the list.
static void playLogins(QStringList logins)
{
    // The end of the chain: no handler is left waiting for a dialog that will not come.
    if (logins.isEmpty())
        return;
    // The handler owns a copy of the list, takes its first entry and hands the rest to the next
    // handler. For the operator and then the administrator this makes two handlers, the second one
    // set from within the first.
    MonitorFixture::onNextModal([logins](QWidget *dialog) mutable {
        const QString next = logins.takeFirst();
        if (next == QLatin1String("cancel")) {
            // The next handler is set before the click, because closing this dialog may bring up
            // the next one before click() returns to this place.
            playLogins(logins);
            dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
            return;
        }
        // A colon separates name and password, so neither of them can contain one in the table.
        const QStringList parts = next.split(u':');
        auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("txtUserName"));
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        user->setText(parts.at(0));
        password->setText(parts.at(1));
        // Only this very word marks an identity that will be refused. A new row with a refused
        // password has to use it, or the handlers are set in the order meant for a dialog that
        // closes.
        const bool wrong = parts.at(1) == QLatin1String("wrong");
        // A wrong identity keeps the same dialog up.
        if (wrong) {
            // Here the click comes first: the dialog stays open after the refusal, and the next
            // handler is to meet this same dialog again.
            dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            playLogins(logins);
            return;
        }
        playLogins(logins);
        dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
}

void tst_frmKolvatusParent::login()
{
    QFETCH(QStringList, logins);
    QFETCH(bool, startLoggedIn);
    QFETCH(bool, enabled);
    QFETCH(QStringList, messages);

    ScriptedMessageBoxService boxes;
    frmKolvatusParent window;
    window.setBus(m_fixture->bus());
    QVERIFY(window.startUp());
    window.show();
    if (startLoggedIn) {
        // Set before the action is triggered, since trigger() returns only when the login is over.
        playLogins({ QStringLiteral("boss:Secret") });
        window.loginAction()->trigger();
        QVERIFY(window.isPortManagementEnabled());
        // The messages of the preparing login do not belong to the row and would spoil the
        // comparison below.
        boxes.clear();
    }
    playLogins(logins);
    window.loginAction()->trigger();
    QCOMPARE(window.isPortManagementEnabled(), enabled);
    QCOMPARE(window.logoutAction()->isEnabled(), enabled);
    QCOMPARE(window.addDeleteAction()->isEnabled(), enabled);
    QCOMPARE(window.configureAction()->isEnabled(), enabled);
    // Logging in stays possible in either state, so another operator can take over without a
    // logout first.
    QCOMPARE(window.loginAction()->isEnabled(), true);
    QCOMPARE(boxes.texts(), messages);
    // With no messages expected, value(0) is an empty text that the list does not contain, so the
    // icon is checked only in rows that begin with error 271.
    if (messages.contains(messages.value(0)) && messages.value(0).startsWith(QLatin1String("Error # 271")))
        QCOMPARE(boxes.messageBoxes().first().icon(), MessageBoxService::Exclamation);

    if (enabled) {
        // Logout locks port management again; the status windows stay.
        window.logoutAction()->trigger();
        QVERIFY(!window.isPortManagementEnabled());
        QVERIFY(!window.logoutAction()->isEnabled());
        QCOMPARE(window.statusWindows().size(), 2);
    }
}

void tst_frmKolvatusParent::unreachableServerEndsStartUpWith272()
{
    // A bus of its own, on which no server is registered to be started.
    QTemporaryDir dir;
    // Declared after the folder and so destroyed before it, as the daemon's socket lies inside.
    QProcess bus;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A session bus looks for the programs it may start in the XDG data folders. Both variables
    // point to the empty temporary folder, so the installed services of the user stay out of
    // sight.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.path());
    bus.setProcessEnvironment(env);
    const QString address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
    bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + address,
            QStringLiteral("--print-address=1") });
    QVERIFY(bus.waitForStarted());
    // The daemon prints its address once it is listening. Waiting for this output keeps the window
    // from connecting too early. It stays in the foreground because of --nofork, so terminate()
    // reaches the daemon itself.
    QVERIFY(bus.waitForReadyRead(10000));
    {
        ScriptedMessageBoxService boxes;
        frmKolvatusParent window;
        window.setBus(QDBusConnection::connectToBus(address, QStringLiteral("unregistered")));
        // Compared before and after, not with -1, because earlier tests have already registered
        // this computer in the shared database.
        const qint64 before = registeredId();
        QVERIFY(!window.startUp());
        QCOMPARE(boxes.texts().size(), 1);
        // Only the beginning is compared: the number is followed by a text for the error that is
        // not fixed here.
        QVERIFY2(
            boxes.texts().first().startsWith(QStringLiteral(
                "Error # 272:  The following error occurred while starting Orv.KorvelServer.  -2147467259 ")),
            qPrintable(boxes.texts().first()));
        // The failed start leaves no half-made connection behind, and no status windows.
        QVERIFY(!window.communicationsServer());
        QCOMPARE(window.statusWindows().size(), 0);
        // Nothing was registered on the way.
        QCOMPARE(registeredId(), before);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("unregistered"));
    bus.terminate();
    QVERIFY(bus.waitForFinished(5000));
}

void tst_frmKolvatusParent::missingDatabaseEndsStartUpWith270()
{
    TestHome empty; // a program folder without panels.udl
    ScriptedMessageBoxService boxes;
    frmKolvatusParent window;
    window.setBus(m_fixture->bus());
    QVERIFY(!window.startUp());
    // The message, then the reason on a line of its own.
    QCOMPARE(boxes.texts(),
        QStringList { QStringLiteral("Error # 270:  Error connecting to database:  ")
            + empty.filePath(QStringLiteral("panels.udl"))
            + QStringLiteral("\nCannot open the data-link file ")
            + empty.filePath(QStringLiteral("panels.udl")) + QStringLiteral(": No such file or directory") });
    // The fixture's server can be reached on this bus, so its absence here shows that the start
    // ended at the database.
    QVERIFY(!window.communicationsServer());

    // A login without a database changes nothing either.
    boxes.clear();
    // No handler is set for a login dialog: the database error has to come before one opens, as an
    // open dialog would block this call.
    window.loginAction()->trigger();
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().first().startsWith(QLatin1String("Error # 270:  ")));
    QVERIFY(!window.isPortManagementEnabled());
}

void tst_frmKolvatusParent::configureWithoutPortsGives274()
{
    // A server of its own without ports, on the same database.
    ServerProcess bare(m_fixture->database().info());
    QVERIFY2(bare.start(), qPrintable(bare.errorString()));
    ScriptedMessageBoxService boxes;
    {
        frmKolvatusParent window;
        window.setBus(QDBusConnection::connectToBus(bare.busAddress(), QStringLiteral("bare")));
        // A server without ports is no error at the start; the window just opens with an empty
        // workspace.
        QVERIFY(window.startUp());
        QCOMPARE(window.statusWindows().size(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The least width, and no height for windows.
        QVERIFY(window.workspace()->viewport()->width() >= frmKolvatusParent::LeastContentWidth);
        // With no frames to hold, the workspace may keep a single row at most.
        QVERIFY(window.workspace()->viewport()->height() <= 1);
        playLogins({ QStringLiteral("boss:Secret") });
        window.loginAction()->trigger();
        window.configureAction()->trigger();
        QCOMPARE(boxes.texts(),
            QStringList {
                QStringLiteral("Error # 274:  A port must be added before it can be configured.") });
        // The refused command leaves the login as it was.
        QVERIFY(window.isPortManagementEnabled());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bare"));
    QVERIFY(bare.stop());
}

// The server ends under a running Kolvat: each command tells the failure's
// number and text, and the program goes on.
void tst_frmKolvatusParent::serverGoneIsToldAndKolvatKeepsRunning()
{
    PanelFarm panels(1);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    ServerProcess server(m_fixture->database().info());
    server.setPortDevices(panels.devices());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    {
        OpcClient::OPCServer client;
        QVERIFY2(server.connect(client), qPrintable(server.errorString()));
        QVERIFY2(server.configure(client, 1, 3), qPrintable(server.errorString()));
    }
    ScriptedMessageBoxService boxes;
    {
        frmKolvatusParent window;
        window.setBus(QDBusConnection::connectToBus(server.busAddress(), QStringLiteral("gone")));
        QVERIFY(window.startUp());
        QCOMPARE(window.statusWindows().size(), 1);
        playLogins({ QStringLiteral("boss:Secret") });
        window.loginAction()->trigger();
        QVERIFY(window.isPortManagementEnabled());
        // Killed after the login, so the window still holds its connection and its unlocked
        // commands when the server disappears.
        QVERIFY(server.kill());

        // Both failures below carry the general error code as a signed number. The text after it
        // may vary, so the messages are compared only up to there.
        const QString listing
            = QStringLiteral("The following error occurred while listing the server's ports:  %1 ")
                  .arg(qint32(Opc::E_FAIL));
        // No handler is set here either: the ports are listed first, and when that fails no dialog
        // opens.
        window.configureAction()->trigger();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(listing), qPrintable(boxes.texts().first()));
        QVERIFY(window.isPortManagementEnabled());

        // The add/delete dialog opens with empty lists; afterwards no status
        // window can be opened, and the operator is told why.
        boxes.clear();
        // The button is cmdOk in this dialog and cmdOK in the login dialog; findChild() tells the
        // two spellings apart.
        MonitorFixture::onNextModal(
            [](QWidget *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click(); });
        window.addDeleteAction()->trigger();
        // The first message comes from filling the dialog's lists, the second from listing the
        // ports again to open the status windows after it.
        QCOMPARE(boxes.texts().size(), 2);
        QVERIFY2(boxes.texts().at(0).startsWith(
                     QStringLiteral("Error # 341:  The following error occured while creating browser:  %1 ")
                         .arg(qint32(Opc::E_FAIL))),
            qPrintable(boxes.texts().at(0)));
        QVERIFY2(boxes.texts().at(1).startsWith(listing), qPrintable(boxes.texts().at(1)));
        // The window that was open before the command is closed, and none takes its place.
        QCOMPARE(window.statusWindows().size(), 0);
        QVERIFY(window.isPortManagementEnabled());
    }
    // There is no server to stop any more; only the name of the bus connection is given back.
    QDBusConnection::disconnectFromBus(QStringLiteral("gone"));
}

namespace
{
// Records what the help menu asks for instead of opening it.
class RecordingHelp : public HelpService
{
public:
    // Installs itself for as long as it lives; the destructor leaves no pointer to a dead object
    // behind.
    RecordingHelp() { HelpService::install(this); }
    ~RecordingHelp() override { HelpService::install(nullptr); }
    void show(const Request &request) override { requests << request; }
    QList<Request> requests;
};
} // namespace

void tst_frmKolvatusParent::helpMenu_data()
{
    // The first column holds the object name of the menu action, by which helpMenu() finds it.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("context");
    QTest::newRow("contents") << QStringLiteral("mnuContents") << QKeySequence(Qt::CTRL | Qt::Key_H)
                              << int(HelpService::HelpTopics) << 0;
    QTest::newRow("keyword search") << QStringLiteral("mnuKeywordSearch")
                                    << QKeySequence(Qt::CTRL | Qt::Key_K) << int(HelpService::KeywordLookup)
                                    << 0;
    // The only one of the three that asks for a certain topic, so its context number is not 0.
    QTest::newRow("using help") << QStringLiteral("mnuUsingHelp") << QKeySequence(Qt::CTRL | Qt::Key_U)
                                << int(HelpService::ShowContext) << 209;
}

void tst_frmKolvatusParent::helpMenu()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, command);
    QFETCH(int, context);
    ScriptedMessageBoxService boxes;
    // In place before the window is made, and destroyed after it, so a request for help during the
    // window's life ends up in the list.
    RecordingHelp help;
    frmKolvatusParent window;
    window.setBus(m_fixture->bus());
    QVERIFY(window.startUp());
    auto *action = window.findChild<QAction *>(item);
    QVERIFY(action);
    // The key is compared as a setting; the action itself is triggered directly, which needs
    // neither focus nor a visible window.
    QCOMPARE(action->shortcut(), shortcut);
    action->trigger();
    QCOMPARE(help.requests.size(), 1);
    QCOMPARE(int(help.requests.first().command), command);
    QCOMPARE(help.requests.first().context, context);
    // The help file is expected in the program folder of the fixture, given with its full path.
    QCOMPARE(help.requests.first().helpFile, m_fixture->home().filePath(QStringLiteral("Korvel_DL.hlp")));
}

QTEST_MAIN(tst_frmKolvatusParent)
#include "tst_frmKolvatusParent.moc"
