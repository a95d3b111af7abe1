/*
 * Runs the main window against a freshly built database and checks start-up, login, logout, exit
 * and the handling of child windows. A test starts from loadedWindow, which stops before the
 * login, or from loggedInWindow, which signs alice in and hands back the window once an operator
 * is set. Login and operator dialogs run modally, so their handlers have to be queued with
 * onNextModal before the call that opens them. Message boxes go to a scripted service, which
 * supplies the queued answers and records the texts the tests then compare in order.
 */
#include "common/Operator.h"
#include "common/ProcessIdentification.h"
#include "common/frmLogin.h"
#include "downloader/shell/frmDLMain.h"
#include "downloader/shell/frmLogViewer.h"
#include "downloader/shell/frmOperator.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/ui/RecordSetModel.h"
#include "support/ModalDialogs.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

namespace
{

// The login's cancel prompt and the main window's exit prompt share this text, so the tests tell
// them apart by how often it was recorded.
const QString ExitQuestion = QStringLiteral("Are you sure you want to exit?");
// A fragment without capital or full stop, because the main window sets it into its own sentence:
// "Cannot logout while panel data is being edited."
const QString EditingMessage = QStringLiteral("panel data is being edited");

// The click checks the entry before it returns, so afterwards the dialog is either finished or
// still visible for another try. That lets one modal handler call this several times in a row.
void typeLogin(frmLogin *login, const QString &name, const QString &password)
{
    login->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(name);
    login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
    login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
}

// A child window that reports Busy the way the account editor does.
QWidget *busyWindow(bool busy)
{
    // Created without a parent; addSubWindow takes it into a subwindow of the workspace, which
    // then owns it.
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Account # 00001234"));
    window->setProperty("Busy", busy);
    // The idle window carries a telltale text. If the main window used BusyMessage without looking
    // at Busy first, "error - not busy" would turn up among the recorded boxes.
    window->setProperty("BusyMessage", busy ? EditingMessage : QStringLiteral("error - not busy"));
    return window;
}

} // namespace

// KorvelDL's main window: the second stage of start-up, the login, and the
// rules for logout and exit while windows are busy.
class tst_frmDLMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase once, and init and cleanup around each test function and each of
    // its data rows. A function whose name ends in _data supplies the rows for the test of the
    // same name.
    void initTestCase();
    void init();
    void cleanup();

    void loadRegistersAndPurgesOwnLocks();
    void placedByItsFrame();
    void loadFailures_data();
    void loadFailures();
    void menusAndToolbar();
    void loginAsksAgainUntilValid();
    void cancelledLoginEndsProgram();
    void logoutRefusedWhileBusy();
    void closeRefusedWhileBusy_data();
    void closeRefusedWhileBusy();
    void exitAsksFirst();
    void ownPasswordChangeKeepsAuthority();
    void logViewerIsKeptAndReloaded();
    void accountManagerIsKeptAndFollowsOperator();
    void closeButtonFollowsTheChildsOwnCloseBox();
    void closeButtonHidesOnHoverWithoutActiveChild();
    void setupDialogsOpenThroughTheirOpeners();

private:
    std::unique_ptr<frmDLMain> loadedWindow();
    std::unique_ptr<frmDLMain> loggedInWindow();
    int insertAccount(const QString &number);
    int count(const QString &sql, const QVariantList &params = {});

    // The database is built on the home directory, so the three are created in this order by init
    // and released in the reverse order by cleanup.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_frmDLMain::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_frmDLMain::init()
{
    m_home = std::make_unique<TestHome>();
    m_database = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    // The table holds the hash while the tests type the plain "wonder". Several tests rely on this
    // operator having the OperatorMaintenance authority.
    insertOperator(m_database->connection(), QStringLiteral("alice"),
        PasswordHash::hashPassword(QStringLiteral("wonder")), QStringLiteral("Alice"), 255);
    // A new service for each test, so that no queued answer or recorded text carries over from the
    // one before.
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

void tst_frmDLMain::cleanup()
{
    // Reverse order of init: the database goes while the home directory it was built on still
    // exists.
    m_boxes.reset();
    m_database.reset();
    m_home.reset();
}

// Takes a window through connection and load, but does not show it, so no login appears. The
// result is empty when load reports failure, which loadFailures uses as its outcome.
std::unique_ptr<frmDLMain> tst_frmDLMain::loadedWindow()
{
    auto window = std::make_unique<frmDLMain>();
    // The connection has to be set before load, which registers the program and purges locks in
    // its tables.
    window->setConnection(m_database->connection());
    if (!window->load())
        return {};
    return window;
}

// Goes on from loadedWindow to a signed-in alice. The result is empty if no operator is set within
// the waiting time, so callers verify the pointer before they use it.
std::unique_ptr<frmDLMain> tst_frmDLMain::loggedInWindow()
{
    auto window = loadedWindow();
    // Queued before show, because the login comes up by itself once the event loop runs and would
    // otherwise wait for input.
    onNextModal<frmLogin>(
        [](frmLogin *login) { typeLogin(login, QStringLiteral("alice"), QStringLiteral("wonder")); });
    window->show();
    if (!QTest::qWaitFor([&] { return window->currentOperator() != nullptr; }))
        return {};
    return window;
}

int tst_frmDLMain::insertAccount(const QString &number)
{
    DbConnection &db = m_database->connection();
    // Fills in the number alone and then looks the generated AccountId up by that number, so a
    // test must use a different number for each account.
    db.exec(
        QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\") VALUES (?)"), { number });
    return db
        .scalar(
            QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
            { number })
        .toInt();
}

// Returns the first value of the query as an integer. The tests read ids through it as well as
// counts.
int tst_frmDLMain::count(const QString &sql, const QVariantList &params)
{
    return m_database->connection().scalar(sql, params).toInt();
}

void tst_frmDLMain::loadRegistersAndPurgesOwnLocks()
{
    DbConnection &db = m_database->connection();
    // An earlier run of this computer, and other programs elsewhere.
    ProcessIdentification earlier;
    // Registers this computer ahead of the main window, under the Editor process type. The
    // window's own load must then find this row and take over its id.
    earlier.setConnection(db);
    earlier.setProcessType(ProcessIdentification::Editor);
    earlier.registerProcess();
    const int ownId = earlier.myId();
    db.exec(QStringLiteral("INSERT INTO \"tblProcessId\" (\"ComputerName\", \"ProcessType\") VALUES (?, ?)"),
        { QStringLiteral("OTHERPC"), 0 });
    const int otherId
        = count(QStringLiteral("SELECT \"id\" FROM \"tblProcessId\" WHERE \"ComputerName\" = ?"),
            { QStringLiteral("OTHERPC") });
    // Two locks go to this computer's id and one to OTHERPC. After load the first count must have
    // fallen from 2 to 0, while the third lock still points at its account.
    const QString insertLock
        = QStringLiteral("INSERT INTO \"tblCustomerLock\" (\"AccountId\", \"LockedBy\") VALUES (?, ?)");
    db.exec(insertLock, { insertAccount(QStringLiteral("00000001")), ownId });
    db.exec(insertLock, { insertAccount(QStringLiteral("00000002")), ownId });
    const int kept = insertAccount(QStringLiteral("00000003"));
    db.exec(insertLock, { kept, otherId });

    auto window = loadedWindow();
    QVERIFY(window);
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"tblProcessId\"")), 2); // found again, not added
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\" WHERE \"LockedBy\" = ?"), { ownId }),
        0);
    QCOMPARE(count(QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomerLock\" WHERE \"LockedBy\" = ?"),
                 { otherId }),
        kept);
    QCOMPARE(window->pos(), QPoint(0, 0)); // the frame's corner
    QCOMPARE(window->size(), QSize(806, 579));
    QVERIFY(window->helpFile().endsWith(QStringLiteral("/Korvel_DL.hlp")));
    // After load the login is pending but not yet open: the running timer brings it up later, from
    // the event loop.
    QVERIFY(window->findChild<QTimer *>(QStringLiteral("tmrLogin"))->isActive());
}

// The main window's frame, title bar included, starts at the screen's top
// left: the operator can take the window by its title bar. Under a window
// manager (the xvfb run) a double click on the title bar maximizes it.
void tst_frmDLMain::placedByItsFrame()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(806, 579));
    // A frame drawn by a window manager is expected on the xcb platform alone. Elsewhere the test
    // ends after the size and position checks, since there is no title bar to click.
    const bool framed = QGuiApplication::platformName() == QLatin1String("xcb");
    if (framed) {
        // The window manager puts its frame round the window once it is shown.
        QTRY_VERIFY_WITH_TIMEOUT(window->geometry().top() > window->frameGeometry().top(), 30000);
    }
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(0, 0));
    const QRect screen = window->screen()->geometry();
    QVERIFY(screen.contains(window->frameGeometry().topLeft()));
    if (!framed)
        return;
    QVERIFY(screen.contains(window->frameGeometry())); // 1,024 x 768 holds the whole window

    // The title bar lies between the frame's top and the client area's.
    const QPoint titleBar(
        window->frameGeometry().center().x(), (window->frameGeometry().top() + window->geometry().top()) / 2);
    // The click point is halfway between the two tops: with the frame at 0 and a client area
    // starting at 24, for instance, it lies at y = 12.
    QVERIFY(screen.contains(titleBar));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!xdotool.isEmpty(), "xdotool is one of the test tools");
    // The title bar belongs to the window manager, so events sent through Qt would not reach it.
    // An outside tool moves the real pointer and clicks button 1 twice, 80 ms apart.
    QProcess mouse;
    mouse.start(xdotool,
        { QStringLiteral("mousemove"), QString::number(titleBar.x()), QString::number(titleBar.y()),
            QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
            QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") });
    QVERIFY(mouse.waitForFinished(30000));
    QCOMPARE(mouse.exitCode(), 0);
    // The window manager maximizes in its own time after the clicks, hence the repeated check.
    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), 30000);
}

void tst_frmDLMain::loadFailures_data()
{
    QTest::addColumn<QString>("droppedTable");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("message");

    // The two failures differ in weight. Without registration load gives up and there is no
    // window; a failed purge is reported, but start-up continues.
    QTest::newRow("registration fails")
        << "tblProcessId" << false << "Error # 79:  Error checking/registering program.";
    QTest::newRow("purge fails") << "tblCustomerLock" << true
                                 << "Error # 80:  Error purging records from tblCustomerLock.";
}

void tst_frmDLMain::loadFailures()
{
    QFETCH(QString, droppedTable);
    QFETCH(bool, loads);
    QFETCH(QString, message);

    // Dropped after init has built the schema and before the window loads, so that load itself
    // meets the missing table.
    m_database->connection().exec(QStringLiteral("DROP TABLE \"%1\"").arg(droppedTable));
    auto window = loadedWindow();
    QCOMPARE(bool(window), loads);
    // Exactly one message is expected, so a failed registration must not be followed by a second
    // error from the purge.
    QCOMPARE(m_boxes->texts(), QStringList { message });
}

void tst_frmDLMain::menusAndToolbar()
{
    auto window = loadedWindow();
    QStringList menus;
    for (QAction *menu : window->menuBar()->actions())
        menus.append(menu->text());
    // Lists are compared as a whole, so a changed order fails the test just as a missing entry
    // does.
    QCOMPARE(menus, (QStringList { "&Accounts", "Log &Viewer", "&Setup", "&Help", "&Logout" }));
    QStringList keys;
    for (QAction *button : window->findChild<QToolBar *>(QStringLiteral("tlbMainToolbar"))->actions())
        keys.append(button->objectName());
    QCOMPARE(keys, (QStringList { "AccountManager", "Operator", "LogViewer", "Logout", "Exit", "Close" }));
    // Windows of the libraries above the shell are offered only once the
    // program hands over how to open them.
    for (QAction *action : window->findChildren<QAction *>()) {
        // The menu entries are recognised by their text, the toolbar button by its object name.
        const QString text = action->text();
        if (text == QLatin1String("Account &Manager") || text == QLatin1String("&System")
            || text == QLatin1String("&Job Defaults")
            || action->objectName() == QLatin1String("AccountManager"))
            QVERIFY2(!action->isEnabled(), qPrintable(text));
    }
}

void tst_frmDLMain::loginAsksAgainUntilValid()
{
    auto window = loadedWindow();
    // Attached before the login, so that a signal sent for a refused attempt would be counted too.
    QSignalSpy changed(window.get(), &frmDLMain::currentOperatorChanged);
    onNextModal<frmLogin>([](frmLogin *login) {
        typeLogin(login, QStringLiteral("alice"), QStringLiteral("wrong"));
        // Inside a lambda QVERIFY leaves just the lambda. The failure is still recorded, but the
        // test function itself runs on.
        QVERIFY(login->isVisible());
        typeLogin(login, QStringLiteral("nobody"), QStringLiteral("wonder"));
        QVERIFY(login->isVisible());
        // Stored are "alice" and "wonder", so this accepted attempt shows that letter case is
        // ignored in the name and in the password.
        typeLogin(login, QStringLiteral("ALICE"), QStringLiteral("Wonder"));
    });
    window->show();
    QVERIFY(QTest::qWaitFor([&] { return window->currentOperator() != nullptr; }));
    const QString invalid = QStringLiteral("Error # 200:  Invalid password or user name, please try again.");
    QCOMPARE(m_boxes->texts(), (QStringList { invalid, invalid }));
    // Three attempts, one signal: the two refused ones leave the operator untouched and announce
    // nothing.
    QCOMPARE(changed.count(), 1);
    QVERIFY(window->currentOperator()->hasAuthority(Operator::OperatorMaintenance));
    // The timer has to stop once someone is logged in, or it would call up the login again.
    QVERIFY(!window->findChild<QTimer *>(QStringLiteral("tmrLogin"))->isActive());
    QVERIFY(window->isVisible());
}

void tst_frmDLMain::cancelledLoginEndsProgram()
{
    auto window = loadedWindow();
    onNextModal<frmLogin>([this](frmLogin *login) {
        // The answer must be in the queue before the click, because the prompt is answered while
        // the click is still being handled. No returns to the dialog, Yes ends the program.
        m_boxes->queueAnswer(MessageBoxService::No);
        login->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        QVERIFY(login->isVisible());
        m_boxes->queueAnswer(MessageBoxService::Yes);
        login->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    window->show();
    QVERIFY(QTest::qWaitFor([&] { return !window->isVisible(); }));
    // The cancel prompt twice, and no exit question of the main window.
    QCOMPARE(m_boxes->texts(), (QStringList { ExitQuestion, ExitQuestion }));
    QVERIFY(!window->currentOperator());
}

void tst_frmDLMain::logoutRefusedWhileBusy()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // Holding the old operator keeps its memory in use, so a new one cannot land at the same
    // address and the pointer comparison at the end stays meaningful.
    const std::shared_ptr<Operator> before = window->currentOperator();
    // The idle window comes first, so logout has to look past it to find the busy one behind.
    window->workspace()->addSubWindow(busyWindow(false))->show();
    window->workspace()->addSubWindow(busyWindow(true))->show();
    window->logout();
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 77:  Cannot logout while panel data is being edited.") });
    QCOMPARE(window->currentOperator(), before);

    // With the editing window gone, logout logs in anew.
    m_boxes->clear();
    // The list is in order of creation, so the last entry is the busy window. It stays open;
    // clearing its Busy property is enough to let logout proceed.
    window->workspace()->subWindowList().last()->widget()->setProperty("Busy", false);
    onNextModal<frmLogin>(
        [](frmLogin *login) { typeLogin(login, QStringLiteral("alice"), QStringLiteral("wonder")); });
    // Returns after the modal login has finished, so the new operator can be checked at once.
    window->logout();
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(window->currentOperator());
    // The same user signed in again, yet the operator must be a new object and not the former one
    // reused.
    QVERIFY(window->currentOperator() != before);
}

void tst_frmDLMain::closeRefusedWhileBusy_data()
{
    QTest::addColumn<QList<bool>>("children");
    QTest::addColumn<int>("refusals");

    // Each busy child gets its own refusal: two editors with a viewer between them give two
    // messages, so the check does not end at the first one found.
    QTest::newRow("two editors") << QList<bool> { true, false, true } << 2;
    QTest::newRow("only viewers") << QList<bool> { false, false } << 0;
    QTest::newRow("no children") << QList<bool> {} << 0;
}

void tst_frmDLMain::closeRefusedWhileBusy()
{
    QFETCH(QList<bool>, children);
    QFETCH(int, refusals);

    auto window = loggedInWindow();
    QVERIFY(window);
    for (bool busy : children)
        window->workspace()->addSubWindow(busyWindow(busy))->show();
    // A child without the properties counts as not busy.
    window->workspace()->addSubWindow(new QWidget)->show();
    // No answer is queued, and the service's standard reply lets the exit go ahead. What can still
    // keep the window open here is a busy child.
    window->close();
    // The exit question comes first and the refusals after it, so the operator is asked even when
    // the window then cannot close.
    QStringList expected { ExitQuestion };
    for (int i = 0; i < refusals; ++i)
        expected.append(
            QStringLiteral("Error # 81:  Cannot close application while panel data is being edited."));
    QCOMPARE(m_boxes->texts(), expected);
    QCOMPARE(window->isVisible(), refusals > 0);
}

void tst_frmDLMain::exitAsksFirst()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // One answer is queued for each attempt. Three attempts must give three questions, which shows
    // that a confirmed exit does not ask a second time when the window closes.
    m_boxes->queueAnswer(MessageBoxService::No);
    window->exitProgram();
    QVERIFY(window->isVisible());
    m_boxes->queueAnswer(MessageBoxService::No);
    window->close(); // the close box asks as well
    QVERIFY(window->isVisible());
    m_boxes->queueAnswer(MessageBoxService::Yes);
    window->exitProgram();
    QVERIFY(!window->isVisible());
    QCOMPARE(m_boxes->texts(), (QStringList { ExitQuestion, ExitQuestion, ExitQuestion }));
    QCOMPARE(m_boxes->last().style, 68);
}

// An operator who changes their own password through Setup, Operator keeps
// working under the new one, and every window that follows the logged-in
// operator is handed the new identity.
void tst_frmDLMain::ownPasswordChangeKeepsAuthority()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    const std::shared_ptr<Operator> before = window->currentOperator();
    // Set up after the login, so the one signal counted below is the one from the password change.
    QSignalSpy changed(window.get(), &frmDLMain::currentOperatorChanged);
    onNextModal<frmOperator>([](frmOperator *form) {
        // Column 0 holds the user name and column 1 takes the new password in plain form. The row
        // is made current before it is edited, and OK stores the change.
        RecordSetModel *model = form->model();
        int own = 0;
        while (
            own < model->rowCount() && model->data(model->index(own, 0)).toString() != QLatin1String("alice"))
            ++own;
        model->setCurrentRow(own);
        QVERIFY(model->setData(model->index(own, 1), QStringLiteral("rabbit")));
        form->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    // Runs the dialog to its end, so the new operator is already in place on the next line.
    window->editOperators();
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(changed.count(), 1);
    // The signal's argument arrives wrapped in a QVariant and is unpacked to compare it with the
    // operator the window now reports.
    const auto handedOn = changed.first().first().value<std::shared_ptr<Operator>>();
    QCOMPARE(handedOn, window->currentOperator());
    QVERIFY(window->currentOperator() != before);
    QVERIFY(window->currentOperator()->hasAuthority(Operator::OperatorMaintenance));
    // The old object loses its authority with the password change. A window that went on holding
    // it would be locked out, which is why the new one has to be handed round.
    QVERIFY(!before->hasAuthority(Operator::OperatorMaintenance));
}

void tst_frmDLMain::logViewerIsKeptAndReloaded()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    QAction *close = nullptr;
    for (QAction *action : window->findChild<QToolBar *>(QStringLiteral("tlbMainToolbar"))->actions()) {
        if (action->objectName() == QLatin1String("Close"))
            close = action;
    }
    QVERIFY(close && !close->isVisible());

    window->showLogViewer();
    frmLogViewer *viewer = window->logViewer();
    QVERIFY(viewer && viewer->isLoaded());
    QVERIFY(window->workspace()->activeSubWindow()->isMaximized());
    QVERIFY(close->isVisible());
    // The tool tip is "Close " followed by the title of the active child window.
    QCOMPARE(close->toolTip(), QStringLiteral("Close Log Viewer"));
    // The Accounts menu lists the open child windows.
    QMenu *accounts = window->menuBar()->actions().first()->menu();
    // Emitted by hand, because the window list is put together when the menu is about to open.
    // This way no popup has to be shown.
    Q_EMIT accounts->aboutToShow();
    QStringList entries;
    for (QAction *entry : accounts->actions())
        entries.append(entry->text());
    // The empty text in the middle is the separator between the fixed entry and the window list.
    QCOMPARE(entries, (QStringList { "Account &Manager", QString(), "Log Viewer" }));

    window->closeActiveChild();
    // Closing unloads the viewer without destroying it, so the pointer taken above remains valid
    // and can be compared again below.
    QVERIFY(!viewer->isLoaded());
    QVERIFY(!close->isVisible());

    window->showLogViewer();
    QCOMPARE(window->logViewer(), viewer);
    QVERIFY(viewer->isLoaded());
    // One subwindow after two showings: the second call brings back the existing one and adds
    // none.
    QCOMPARE(window->workspace()->subWindowList().size(), 1);
    QVERIFY(m_boxes->texts().isEmpty());
}

// Finds the toolbar's Close action by object name, or returns null when there is none.
static QAction *closeButton(frmDLMain *window)
{
    for (QAction *action : window->findChild<QToolBar *>(QStringLiteral("tlbMainToolbar"))->actions()) {
        if (action->objectName() == QLatin1String("Close"))
            return action;
    }
    return nullptr;
}

// The child's own close box, not the toolbar's Close: the button goes with
// the last child window, and otherwise follows the window left active.
void tst_frmDLMain::closeButtonFollowsTheChildsOwnCloseBox()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // A plain widget is enough, as the tool tip needs nothing from it but the title.
    window->setAccountManagerFactory([](frmDLMain *) -> QWidget * {
        auto *manager = new QWidget;
        manager->setWindowTitle(QStringLiteral("Account Manager"));
        return manager;
    });
    QAction *close = closeButton(window.get());
    QVERIFY(close);
    window->showLogViewer();
    QVERIFY(close->isVisible());
    // Closes the subwindow itself and bypasses closeActiveChild, so the main window has to notice
    // the change through the workspace.
    window->workspace()->activeSubWindow()->close();
    QVERIFY(QTest::qWaitFor([&] { return !close->isVisible(); }));

    window->showAccountManager();
    window->showLogViewer();
    QVERIFY(close->isVisible());
    QCOMPARE(close->toolTip(), QStringLiteral("Close Log Viewer"));
    window->workspace()->activeSubWindow()->close();
    QCoreApplication::processEvents();
    // Which window becomes active after a close is left to the workspace, so the expectation is
    // taken from what it reports. With the viewer closed, a visible button can refer to the
    // account manager alone.
    QMdiSubWindow *active = window->workspace()->activeSubWindow();
    QCOMPARE(close->isVisible(), active && active->isVisible());
    if (close->isVisible())
        QCOMPARE(close->toolTip(), QStringLiteral("Close Account Manager"));
    QVERIFY(m_boxes->texts().isEmpty());
}

// The mouse over the empty workspace or the toolbar hides the button while
// no child window is active; over a child window's toolbar it stays.
void tst_frmDLMain::closeButtonHidesOnHoverWithoutActiveChild()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    QAction *close = closeButton(window.get());
    QToolBar *toolBar = window->findChild<QToolBar *>(QStringLiteral("tlbMainToolbar"));
    QVERIFY(close && toolBar);
    // Sends a move straight to the widget, wherever the real pointer is. The point is 2 pixels
    // from the right edge at half height; on a widget 800 wide that is x = 798, away from buttons
    // lined up at the left.
    const auto move = [](QWidget *over) {
        QMouseEvent event(QEvent::MouseMove, QPointF(over->width() - 2, over->height() / 2),
            over->mapToGlobal(QPointF(over->width() - 2, over->height() / 2)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(over, &event);
    };

    window->showLogViewer();
    QVERIFY(close->isVisible());
    move(toolBar);
    QVERIFY(close->isVisible());

    // A child that is hidden without the main window hearing of it: the
    // next move over the toolbar or the empty workspace hides the button.
    window->workspace()->activeSubWindow()->widget()->hide();
    window->workspace()->activeSubWindow()->hide();
    // Shown again by force, so that its disappearance can be put down to the mouse move and not to
    // the hiding of the child.
    close->setVisible(true);
    move(toolBar);
    QVERIFY(!close->isVisible());
    close->setVisible(true);
    // The viewport is the widget that receives the mouse over the empty area, not the workspace
    // around it.
    move(window->workspace()->viewport());
    QVERIFY(!close->isVisible());
    // Without mouse tracking Qt reports moves only while a button is held down. The events sent
    // above do not depend on it, so it is checked separately.
    QVERIFY(toolBar->hasMouseTracking());
    QVERIFY(window->workspace()->viewport()->hasMouseTracking());
}

// The account manager lives in a library above the shell; the program hands
// the main window a factory. A plain window stands in for it here.
void tst_frmDLMain::accountManagerIsKeptAndFollowsOperator()
{
    auto window = loadedWindow();
    QVERIFY(window);
    int created = 0;
    std::shared_ptr<Operator> held;
    window->setAccountManagerFactory([&](frmDLMain *mainWindow) -> QWidget * {
        ++created;
        auto *manager = new QWidget;
        manager->setWindowTitle(QStringLiteral("Account Manager"));
        // The login's signal went out before this window existed, so the factory has to fetch the
        // operator already set. The connection below covers later changes.
        held = mainWindow->currentOperator();
        // The manager is the context object, so the connection ends when that widget is destroyed.
        connect(mainWindow, &frmDLMain::currentOperatorChanged, manager,
            [&held](const std::shared_ptr<Operator> &op) { held = op; });
        return manager;
    });
    // The entries become available as soon as the factory is set, even before anyone has logged
    // in.
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == QLatin1String("Account &Manager")
            || action->objectName() == QLatin1String("AccountManager"))
            QVERIFY(action->isEnabled());
    }
    onNextModal<frmLogin>(
        [](frmLogin *login) { typeLogin(login, QStringLiteral("alice"), QStringLiteral("wonder")); });
    window->show();
    QVERIFY(QTest::qWaitFor([&] { return window->currentOperator() != nullptr; }));

    window->showAccountManager();
    QCOMPARE(created, 1);
    QWidget *manager = window->accountManager();
    QVERIFY(manager && manager->isVisible());
    QCOMPARE(held, window->currentOperator());
    QVERIFY(window->workspace()->activeSubWindow()->isMaximized());

    // Closed by the operator, it is shown again, the same window.
    window->closeActiveChild();
    QVERIFY(!manager->isVisible());
    window->showAccountManager();
    QCOMPARE(created, 1);
    QCOMPARE(window->accountManager(), manager);
    QVERIFY(manager->isVisible());

    // A new login and an operator change of one's own row both reach it.
    onNextModal<frmLogin>(
        [](frmLogin *login) { typeLogin(login, QStringLiteral("alice"), QStringLiteral("wonder")); });
    window->logout();
    QCOMPARE(held, window->currentOperator());
    onNextModal<frmOperator>([](frmOperator *form) {
        RecordSetModel *model = form->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, 0)).toString() == QLatin1String("alice")) {
                model->setCurrentRow(row);
                QVERIFY(model->setData(model->index(row, 1), QStringLiteral("rabbit")));
            }
        }
        form->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    const std::shared_ptr<Operator> beforeChange = window->currentOperator();
    window->editOperators();
    QVERIFY(window->currentOperator() != beforeChange);
    QCOMPARE(held, window->currentOperator());
    QVERIFY(held->hasAuthority(Operator::OperatorMaintenance));
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_frmDLMain::setupDialogsOpenThroughTheirOpeners()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // Searches the window's actions by text and gives null when none matches. The cast is needed
    // because both return statements of the lambda must have the same type.
    auto entry = [&](const QString &text) {
        for (QAction *action : window->findChildren<QAction *>())
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    QAction *system = entry(QStringLiteral("&System"));
    QAction *jobDefaults = entry(QStringLiteral("&Job Defaults"));
    QVERIFY(system && jobDefaults);

    QList<QString> opened;
    window->setSystemDefaultsOpener([&](frmDLMain *mainWindow) {
        QCOMPARE(mainWindow, window.get());
        opened.append(QStringLiteral("system"));
    });
    // Each opener enables its own entry and leaves the other as it was.
    QVERIFY(system->isEnabled());
    QVERIFY(!jobDefaults->isEnabled());
    window->setJobDefaultsOpener([&](frmDLMain *) { opened.append(QStringLiteral("job defaults")); });
    QVERIFY(jobDefaults->isEnabled());

    system->trigger();
    jobDefaults->trigger();
    QCOMPARE(opened, (QList<QString> { QStringLiteral("system"), QStringLiteral("job defaults") }));

    // An empty function withdraws the opener, and the entry is disabled again.
    window->setSystemDefaultsOpener({});
    QVERIFY(!system->isEnabled());
}

// The test class is declared in this source and not in a header, so its generated moc code has to
// be included after it.
QTEST_MAIN(tst_frmDLMain)
#include "tst_frmDLMain.moc"
