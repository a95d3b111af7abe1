/*
 * Runs the real frmMain against a fresh database per test, with every dialog answered by script. A
 * command click or login() blocks until its dialogs are done, so the answers are set up first:
 * LoginScript polls for login dialogs from a timer, while ScriptedMessageBoxService supplies
 * message box answers and file names and records each request. Tests then compare the recorded
 * requests, the enabled state of the commands and the database or files on disk. Connections
 * opened by a test must be closed before a command is clicked, unless the test is about a database
 * in use.
 */
#include "DatabaseDigest.h"
#include "common/frmLogin.h"
#include "controls/datasource/AccountFixture.h"
#include "dbmanager/frmMain.h"
#include "platform/crypto/PasswordHash.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace
{

using Request = ScriptedMessageBoxService::Request;
using Kind = ScriptedMessageBoxService::Kind;

// This and the texts below are compared whole, so a change of one character in the window's
// wording, the \r included, fails the tests.
const QString InUseText = QStringLiteral("Error # 356:  Database file is in use or missing.\r"
                                         "Please shutdown all downloader components and retry.");
const QString NoAuthorityText = QStringLiteral(
    "Error # 350:  You do not have the necessary authority to perform database maintenance.");
const QString BackupQuestion
    = QStringLiteral("Backing up the database could take serveral minutes.  Do you wish to continue?");
const QString CompactQuestion1 = QStringLiteral(
    "It is highly recommended that you backup the database before compacting.  Do you wish to continue?");
const QString CompactQuestion2
    = QStringLiteral("Database compaction/repair could take serveral minutes.  Do you wish to continue?");
const QString OriginalFileText = QStringLiteral("Error # 355:  Cannot overwrite original file.");

// Answers the login dialogs as they come up, one action per dialog.
class LoginScript : public QObject
{
public:
    // Create the script before the call that opens the login, because that call does not return
    // until the dialogs have closed. The actions are used up in list order.
    explicit LoginScript(QList<std::function<void(frmLogin *)>> actions)
        : m_actions(std::move(actions))
    {
        // The timer keeps firing inside the dialog's own event loop, which is how the script gets
        // to act while the test function is still blocked in the call.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
            // A message box on top of the login is not a frmLogin, so the cast gives null and the
            // tick passes. Once the actions run out, later dialogs are left alone and not counted.
            if (!dialog || dialog->property("scripted").toBool() || m_actions.isEmpty())
                return;
            // The mark stays on the dialog object, so later ticks do not spend a second action on
            // it. A login shown again is acted on only if it is a new frmLogin.
            dialog->setProperty("scripted", true);
            ++m_dialogs;
            // The action is taken off the list before it runs, and the dialog is already counted,
            // so an action that closes the dialog leaves the script in order.
            m_actions.takeFirst()(dialog);
        });
        m_poll.start(10);
    }
    // Counts the dialogs that got an action, so 0 with an action still waiting means that no login
    // was seen.
    int dialogs() const { return m_dialogs; }

private:
    QList<std::function<void(frmLogin *)>> m_actions;
    QTimer m_poll;
    int m_dialogs = 0;
};

// Fills in the dialog through its child object names and presses OK. The names must exist in
// frmLogin, since the pointers from findChild are used unchecked.
void typeLogin(frmLogin *login, const QString &name, const QString &password)
{
    login->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(name);
    login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
    login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
}

// Cancel, and Yes to the question that follows (the scripted default).
void cancelLogin(frmLogin *login)
{
    login->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
}

// A folder in which no new file can be made. Permissions stop everyone but
// root; for root the folder is made immutable as well, where the file
// system allows it.
class UnwritableFolder
{
public:
    // The folder must exist, and any file the test needs in it must be there already, since none
    // can be added afterwards.
    explicit UnwritableFolder(const QString &path)
        : m_path(path)
    {
        // Read and execute stay on, so the folder can still be listed and the files in it opened.
        QFile::setPermissions(path,
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // Ordinary users are stopped here by the permissions alone. Root passes the probe and goes
        // on to chattr.
        if (!canCreate())
            return;
        // A chattr that is missing or fails gives a non-zero result, so m_immutable stays false
        // and the destructor does not try to undo it. The caller has to ask isUnwritable() to
        // learn whether the folder really is closed.
        m_immutable = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), path }) == 0;
    }
    ~UnwritableFolder()
    {
        // The immutable flag has to go first, because the permissions of an immutable folder
        // cannot be changed. Both are undone so that the folder can be deleted with the test's
        // home.
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
        QFile::setPermissions(
            m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool isUnwritable() const { return !canCreate(); }

private:
    // Tries the real thing instead of reading permission bits, which say nothing about root. The
    // probe file is removed again, so a folder listing made later does not show it.
    bool canCreate() const
    {
        QFile probe(m_path + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    }

    QString m_path;
    bool m_immutable = false;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Kestrum's window: the login that unlocks the commands, each command's
// questions, dialogs and messages, and the refusal while another program
// holds the database.
class tst_frmMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init and cleanup around every data row as well as every test function, so a row
    // may delete the database or the data-link file without touching the next one.
    void init();
    void cleanup();

    void looksAsItShould();
    void login_data();
    void login();
    void cancelledLoginLocksAgain();
    void commandsRefusedWhileInUse_data();
    void commandsRefusedWhileInUse();
    void missingDatabaseIsNotCreated();
    void otherConnectFailuresAre351_data();
    void otherConnectFailuresAre351();
    void backupTarget_data();
    void backupTarget();
    void cancelledBackupEndsSilently();
    void backupIntoUnwritableFolderKeepsEarlierTarget();
    void compactionAsksTwice_data();
    void compactionAsksTwice();
    void compactionReportsIntegrityFindings();
    void removeLocksSaysNothing();

private:
    // Gives a window with its commands enabled but no login made, and does not show it. click()
    // works on a hidden button but does nothing on a disabled one, so the unlocking is needed.
    std::unique_ptr<frmMain> unlockedWindow();
    qint64 count(const QString &table);
    QString databasePath() const { return m_database->info().databasePath; }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_frmMain::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_frmMain::init()
{
    m_home = std::make_unique<TestHome>();
    // The database is built on the home, so the home has to come first here and go last in
    // cleanup().
    m_database = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    DbConnection &connection = m_database->connection();
    // Both operators share one password, so when clerk is refused it is for lack of authority and
    // not for a wrong password. The login test expects boss, with 255, to unlock the commands and
    // clerk, with 170, to get error 350.
    insertOperator(connection, QStringLiteral("boss"), PasswordHash::hashPassword(QStringLiteral("secret")),
        QStringLiteral("Boss"), 255);
    insertOperator(connection, QStringLiteral("clerk"), PasswordHash::hashPassword(QStringLiteral("secret")),
        QStringLiteral("Clerk"), 170);
    // One account with one lock gives removeLocksSaysNothing() a lock to remove and a customer row
    // that must survive it.
    const qint32 account = AccountFixture::create(connection, QStringLiteral("00001234"));
    connection.exec(
        QStringLiteral("INSERT INTO \"tblCustomerLock\" (\"AccountId\", \"LockedBy\") VALUES (?, ?)"),
        { account, 3 });
    // Kestrum wants the database to itself.
    connection.close();
    // Windows are never handed this object, yet their questions arrive in it, so it has to exist
    // before a window asks anything.
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

void tst_frmMain::cleanup()
{
    // Reverse order of creation. This also runs after a failed check, so a test that stops halfway
    // still gives up its database and folder.
    m_boxes.reset();
    m_database.reset();
    m_home.reset();
}

std::unique_ptr<frmMain> tst_frmMain::unlockedWindow()
{
    auto window = std::make_unique<frmMain>();
    window->enableCommands(true);
    return window;
}

qint64 tst_frmMain::count(const QString &table)
{
    // The connection is a local and closes on return, so a command clicked right after a count
    // finds the database free.
    DbConnection connection = m_database->openConnection();
    return connection.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
}

void tst_frmMain::looksAsItShould()
{
    frmMain window;
    window.show();
    window.activateWindow();
    // Keyboard focus exists only in an active window. Without this wait the Tab steps below could
    // find no focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvel Downloader Database Manager"));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(window.width() <= 1024 && window.height() <= 768);

    const QList<QPair<QString, QString>> buttons = {
        { QStringLiteral("cmdDbBackup"), QStringLiteral("Backup Database") },
        { QStringLiteral("cmdDbCompactRepair"), QStringLiteral("Compact/Repair") },
        { QStringLiteral("cmdDbRemoveLocks"), QStringLiteral("Remove Locks") },
    };
    for (const auto &[name, caption] : buttons) {
        auto *button = window.findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->isEnabled());
        // The corner is translated from button to window coordinates; a button reaching past the
        // window's edge fails here.
        QVERIFY(window.rect().contains(button->mapTo(&window, button->rect().bottomRight())));
    }
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
        QStringLiteral("Create a backup copy of current database."));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
        QStringLiteral("Remove unused space from the database."));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label3"))->text(),
        QStringLiteral("Unlock all customer accounts."));
    auto *login = window.findChild<QAction *>(QStringLiteral("mnuLogin"));
    QVERIFY(login);
    QCOMPARE(login->text(), QStringLiteral("&Login"));
    QVERIFY(login->isEnabled());
    QVERIFY(window.menuBar()->actions().contains(login));

    // Once unlocked, Tab walks the three commands in order.
    window.enableCommands(true);
    auto *first = window.findChild<QPushButton *>(buttons.at(0).first);
    first->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return first->hasFocus(); }));
    // Starts at 1 because focus is already on the backup button: the first Tab must reach
    // cmdDbCompactRepair and the second cmdDbRemoveLocks.
    for (int i = 1; i < buttons.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), buttons.at(i).first);
    }
}

void tst_frmMain::login_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unlocked");
    // The message boxes expected, in order. The login dialogs are not among them; LoginScript
    // counts those.
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("administrator") << "boss" << true << QStringList();
    // Two dialogs come up in this row: the first leads to error 350, and the second is cancelled,
    // which brings the abort question.
    QTest::newRow("other operator is told and asked again")
        << "clerk" << false
        << QStringList { NoAuthorityText, QStringLiteral("Do you wish to abort login process?") };
    QTest::newRow("cancelled") << "" << false
                               << QStringList { QStringLiteral("Do you wish to abort login process?") };
}

void tst_frmMain::login()
{
    QFETCH(QString, name);
    QFETCH(bool, unlocked);
    QFETCH(QStringList, boxes);

    frmMain window;
    window.show();
    QList<std::function<void(frmLogin *)>> actions;
    // An empty name stands for pressing Cancel. The rows give one action for boss, two for clerk
    // and one for the cancelled login.
    if (name.isEmpty())
        actions << cancelLogin;
    else
        actions << [name](frmLogin *dialog) { typeLogin(dialog, name, QStringLiteral("secret")); };
    if (!unlocked && !name.isEmpty())
        actions << cancelLogin; // the login shows again after 350
    LoginScript script(actions);
    window.findChild<QAction *>(QStringLiteral("mnuLogin"))->trigger();

    // Equality works both ways: a login that fails to come back leaves an action unused and the
    // count too low.
    QCOMPARE(script.dialogs(), actions.size());
    QCOMPARE(window.commandsEnabled(), unlocked);
    QCOMPARE(m_boxes->texts(), boxes);
    if (!unlocked && !name.isEmpty()) {
        const Request refused = m_boxes->messageBoxes().first();
        QCOMPARE(refused.icon(), MessageBoxService::Exclamation);
        QCOMPARE(refused.buttons(), MessageBoxService::OkOnly);
    }
    // The arrow has to be back whether the login succeeded, was refused or was cancelled.
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void tst_frmMain::cancelledLoginLocksAgain()
{
    frmMain window;
    window.show();
    {
        // The operator was stored as "boss", so this login also shows that the case of the user
        // name does not matter.
        LoginScript script({ [](frmLogin *dialog) {
            typeLogin(dialog, QStringLiteral("BOSS"), QStringLiteral("secret"));
        } });
        window.login();
    }
    QVERIFY(window.commandsEnabled());
    {
        // The window is unlocked at this point, and cancelling a new login must take that away,
        // not leave the earlier operator's rights in force.
        LoginScript script({ cancelLogin });
        window.login();
    }
    QVERIFY(!window.commandsEnabled());
}

void tst_frmMain::commandsRefusedWhileInUse_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes");

    // The boxes show the order of steps: the questions come first, and the database is tried only
    // after they are answered. Removing locks asks nothing, so the refusal is its only box.
    QTest::newRow("backup") << "cmdDbBackup" << QStringList { BackupQuestion, InUseText };
    QTest::newRow("compact") << "cmdDbCompactRepair"
                             << QStringList { CompactQuestion1, CompactQuestion2, InUseText };
    QTest::newRow("remove locks") << "cmdDbRemoveLocks" << QStringList { InUseText };
}

void tst_frmMain::commandsRefusedWhileInUse()
{
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);

    DatabaseDigest before;
    {
        // The block closes this connection again, leaving otherProgram below as the only holder of
        // the database.
        DbConnection connection = m_database->openConnection();
        before = digestOf(connection);
    }
    auto window = unlockedWindow();
    {
        // KorvelDL (or the server, or Kolvat) has the database open.
        DbConnection otherProgram = m_database->openConnection();
        // With a name ready, a save dialog that wrongly appeared would be answered and a file
        // could be written. The checks on the request count and on never.db would then catch it.
        m_boxes->queueFileName(m_home->filePath(QStringLiteral("never.db")));
        window->findChild<QPushButton *>(button)->click();
        QCOMPARE(m_boxes->texts(), boxes);
        // texts() holds message boxes only, while requests() also holds save dialogs, so equal
        // sizes mean that no file name was asked for.
        QCOMPARE(m_boxes->requests().size(), boxes.size()); // no save dialog
        QVERIFY(window->commandsEnabled());
        QVERIFY(window->findChild<QAction *>(QStringLiteral("mnuLogin"))->isEnabled());
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        // Read through the connection already open, to show that the refused command changed
        // nothing.
        const DatabaseDigest after = digestOf(otherProgram);
        QVERIFY2(after == before, qPrintable(digestDifference(before, after)));
    }
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("never.db"))));

    // Once the other program has gone, the same command goes through.
    m_boxes->clear();
    window->findChild<QPushButton *>(button)->click();
    // Only the absence of the refusal is checked, since each of the three commands goes on with
    // different boxes.
    QVERIFY(!m_boxes->texts().contains(InUseText));
}

void tst_frmMain::missingDatabaseIsNotCreated()
{
    if (m_database->dialect() != Dialect::SQLite)
        QSKIP("an SQLite database file is what can be missing");
    // Opening an SQLite file for writing normally creates it when it is missing, which would leave
    // an empty database behind. The test makes sure that neither the login nor a command does so.
    QVERIFY(QFile::remove(databasePath()));

    frmMain window;
    window.show();
    // The action is a safeguard: if the login did come up, it would be cancelled and counted
    // instead of blocking the test. The expected count is 0, because the database is tried before
    // the dialog is shown.
    LoginScript script({ cancelLogin });
    window.login();
    QCOMPARE(script.dialogs(), 0);
    QCOMPARE(m_boxes->texts(), QStringList { InUseText });
    QVERIFY(!window.commandsEnabled());

    m_boxes->clear();
    // Unlocks by hand, since no login can succeed without a database, to reach the command's own
    // connection attempt.
    window.enableCommands(true);
    window.findChild<QPushButton *>(QStringLiteral("cmdDbRemoveLocks"))->click();
    QCOMPARE(m_boxes->texts(), QStringList { InUseText });
    QVERIFY(!QFileInfo::exists(databasePath()));
}

void tst_frmMain::otherConnectFailuresAre351_data()
{
    QTest::addColumn<QByteArray>("udl"); // the data-link file's content; empty: no file
    QTest::addColumn<QString>("reason"); // on the line after the message; %1: the program folder

    QTest::newRow("no data-link file") << QByteArray() << QStringLiteral("Cannot open the data-link file");
    QTest::newRow("an unknown provider")
        << QByteArray("[oledb]\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb\r\n")
        << QStringLiteral("The provider \"Microsoft.Jet.OLEDB.4.0\" is not supported");
    QTest::newRow("no connection string")
        << QByteArray("[oledb]\r\n; nothing\r\n") << QStringLiteral("holds no connection string");
    // A host that begins with a slash makes libpq look for a Unix socket in that folder. The
    // folder does not exist, so the connection fails at once without any network, and the default
    // port 5432 shows up in the socket's name.
    QTest::newRow("unreachable PostgreSQL server")
        << QByteArray("[oledb]\r\nProvider=PostgreSQL;Host=@HOME@/no-server;Database=korvel\r\n")
        << QStringLiteral("database \"korvel\" on host %1/no-server, port 5432: connection to server on "
                          "socket \"%1/no-server/.s.PGSQL.5432\" failed");
}

void tst_frmMain::otherConnectFailuresAre351()
{
    QFETCH(QByteArray, udl);
    QFETCH(QString, reason);
    udl.replace("@HOME@", m_home->path().toUtf8());
    // arg() fills every %1 at once. With a home of /h, the PostgreSQL reason becomes "host
    // /h/no-server" and "/h/no-server/.s.PGSQL.5432". Reasons without a %1 come through unchanged.
    reason = reason.arg(m_home->path());

    const QString udlPath = m_home->filePath(QStringLiteral("panels.udl"));
    // The home comes with a working data-link file. It is removed for every row and written anew
    // only when the row has content.
    QVERIFY(QFile::remove(udlPath));
    if (!udl.isEmpty()) {
        // The file object lives only in this block, so its content is flushed and closed before
        // the window reads it.
        QFile file(udlPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(udl);
    }
    const QString text = QStringLiteral("Error # 351:  Error connecting to database:  ") + udlPath;

    // The message, then the reason on a line of its own.
    const auto messages = [this] {
        // Cuts each box at its first line feed: "351 text\nreason" gives "351 text". A box without
        // a line feed, such as a question, is kept whole.
        QStringList first;
        for (const QString &box : m_boxes->texts())
            first.append(box.section(QLatin1Char('\n'), 0, 0));
        return first;
    };
    frmMain window;
    window.show();
    window.login();
    QCOMPARE(messages(), QStringList { text });
    // The rest after the first line feed is searched, not compared, because the driver or library
    // may add words of its own around the reason.
    QVERIFY2(m_boxes->texts().first().section(QLatin1Char('\n'), 1).contains(reason),
        qPrintable(m_boxes->texts().first()));
    QVERIFY(!window.commandsEnabled());

    m_boxes->clear();
    window.enableCommands(true);
    // The same failure met by a command instead of the login: it appears after both questions, and
    // the commands stay enabled for another try.
    window.findChild<QPushButton *>(QStringLiteral("cmdDbCompactRepair"))->click();
    QCOMPARE(messages(), (QStringList { CompactQuestion1, CompactQuestion2, text }));
    QVERIFY(window.commandsEnabled());
}

void tst_frmMain::backupTarget_data()
{
    QTest::addColumn<QString>("target"); // relative to the program folder; $DB is the database path
    QTest::addColumn<QString>("written"); // the file written, empty when refused

    QTest::newRow("the database") << "$DB"
                                  << "";
    // This row and the next name the database file by another path, so comparing path strings
    // alone would not protect it.
    QTest::newRow("the database written with ./") << "./panels.db"
                                                  << "";
    QTest::newRow("a symbolic link to the database") << "link.db"
                                                     << "";
    QTest::newRow("a different name") << "copy.db"
                                      << "copy.db";
    QTest::newRow("a name without extension") << "copy"
                                              << "copy.db";
}

void tst_frmMain::backupTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, written);

    const bool sqlite = m_database->dialect() == Dialect::SQLite;
    // Skips the three rows that expect a refusal, as their point is the overwriting of an SQLite
    // file.
    if (written.isEmpty() && !sqlite)
        QSKIP("a PostgreSQL database is no file the backup could overwrite");
    // Without an extension the dialect's own is added: pg_dump's archive is no database file.
    if (!sqlite && !target.contains(QLatin1Char('.')))
        written.replace(QStringLiteral(".db"), QStringLiteral(".dump"));
    if (sqlite)
        QVERIFY(QFile::link(databasePath(), m_home->filePath(QStringLiteral("link.db"))));
    // Joined by hand so that "./panels.db" reaches the window with its "./" in place.
    const QString chosen
        = target == QStringLiteral("$DB") ? databasePath() : m_home->path() + QLatin1Char('/') + target;
    const QByteArray original = sqlite ? fileBytes(databasePath()) : QByteArray();

    auto window = unlockedWindow();
    QList<bool> busyWhileAsked;
    // Looks at the window at the moment it asks, when commands and login should both be disabled.
    // Returning nullopt leaves the answer to the queue or the default.
    m_boxes->setHandler([&](const Request &) -> std::optional<int> {
        busyWhileAsked << (!window->commandsEnabled()
            && !window->findChild<QAction *>(QStringLiteral("mnuLogin"))->isEnabled());
        return std::nullopt;
    });
    m_boxes->queueFileName(chosen);
    window->findChild<QPushButton *>(QStringLiteral("cmdDbBackup"))->click();

    const QList<Request> requests = m_boxes->requests();
    // Checked before the at() calls below, which need both entries to exist.
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.at(0).text, BackupQuestion);
    QCOMPARE(requests.at(0).title, QStringLiteral("Database Backup"));
    QCOMPARE(requests.at(0).buttons(), MessageBoxService::YesNo);
    QCOMPARE(requests.at(1).kind, Kind::SaveFile);
    QCOMPARE(requests.at(1).title, QStringLiteral("Database Backup"));
    if (sqlite) {
        QCOMPARE(requests.at(1).defaultText, databasePath());
        QCOMPARE(requests.at(1).filter, QStringLiteral("*.db"));
    }
    if (written.isEmpty()) {
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(2).text, OriginalFileText);
        QCOMPARE(requests.at(2).title, QStringLiteral("Database Backup"));
        QCOMPARE(requests.at(2).icon(), MessageBoxService::Exclamation);
        // The last entry belongs to the refusal box, so the window must still be locked while it
        // is showing and unlock only afterwards.
        QCOMPARE(busyWhileAsked.last(), true);
        QCOMPARE(fileBytes(databasePath()), original);
    } else {
        QCOMPARE(requests.size(), 2);
        // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and
        // an empty backup.
        QVERIFY(QFileInfo(m_home->filePath(written)).size() > 0);
    }
    QVERIFY(window->commandsEnabled());
    QVERIFY(window->findChild<QAction *>(QStringLiteral("mnuLogin"))->isEnabled());
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
}

void tst_frmMain::cancelledBackupEndsSilently()
{
    auto window = unlockedWindow();
    window->findChild<QPushButton *>(QStringLiteral("cmdDbBackup"))->click(); // no name queued: cancelled
    QCOMPARE(m_boxes->texts(), QStringList { BackupQuestion });
    // The question and the save dialog; after the dialog is cancelled, no third request follows.
    QCOMPARE(m_boxes->requests().size(), 2);
    QVERIFY(window->commandsEnabled());

    // No to the question asks nothing more.
    m_boxes->clear();
    m_boxes->queueAnswer(MessageBoxService::No);
    window->findChild<QPushButton *>(QStringLiteral("cmdDbBackup"))->click();
    QCOMPARE(m_boxes->requests().size(), 1);
}

void tst_frmMain::backupIntoUnwritableFolderKeepsEarlierTarget()
{
    const QString folder = m_home->filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/backup.db");
    {
        // Has to be written before the folder is closed. The file itself stays writable, so a
        // backup written straight into it would destroy the old content, and the byte check below
        // would show that.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the backup of last week");
    }
    // Its destructor opens the folder again when the test function ends, also after a failed check
    // or a skip, and so before cleanup() removes the home.
    UnwritableFolder unwritable(folder);
    if (!unwritable.isUnwritable())
        QSKIP("no folder can be made unwritable for this user here");

    auto window = unlockedWindow();
    m_boxes->queueFileName(target);
    window->findChild<QPushButton *>(QStringLiteral("cmdDbBackup"))->click();
    const QStringList texts = m_boxes->texts();
    // The backup question and the error. The save dialog is not counted among the texts.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.at(1).startsWith(QStringLiteral("Error # 354:  Error: ")), qPrintable(texts.at(1)));
    QVERIFY2(texts.at(1).endsWith(QStringLiteral("  Occured while backing up database location.")),
        qPrintable(texts.at(1)));
    QCOMPARE(fileBytes(target), QByteArray("the backup of last week"));
    // Hidden files are listed too, so a partial or temporary file with a leading dot would be
    // found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("backup.db") });
    QVERIFY(window->commandsEnabled());
}

void tst_frmMain::compactionAsksTwice_data()
{
    QTest::addColumn<int>("firstAnswer");
    QTest::addColumn<int>("secondAnswer");
    QTest::addColumn<bool>("compacted");

    QTest::newRow("yes, yes") << int(MessageBoxService::Yes) << int(MessageBoxService::Yes) << true;
    // A second answer of 0 means that the second question must not appear. Nothing is queued for
    // it, and the test then expects one box instead of two.
    QTest::newRow("no") << int(MessageBoxService::No) << 0 << false;
    QTest::newRow("yes, no") << int(MessageBoxService::Yes) << int(MessageBoxService::No) << false;
}

void tst_frmMain::compactionAsksTwice()
{
    QFETCH(int, firstAnswer);
    QFETCH(int, secondAnswer);
    QFETCH(bool, compacted);

    // Deleted accounts leave space to reclaim.
    DatabaseDigest before;
    {
        DbConnection connection = m_database->openConnection();
        // Makes accounts 00009000 to 00009004, which the pattern below deletes again. Account
        // 00001234 from init() does not match and stays.
        for (int i = 0; i < 5; ++i)
            AccountFixture::create(connection, QStringLiteral("0000900%1").arg(i));
        connection.exec(
            QStringLiteral("DELETE FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" LIKE '00009%'"));
        // Taken after the deletion, so it describes the content that must be the same whether or
        // not the compaction runs.
        before = digestOf(connection);
    }
    // Read after the connection has closed. SQLite normally keeps freed pages in the file, so
    // deleting the accounts does not shrink it by itself. The 0 for other databases is never
    // compared.
    const qint64 sizeBefore = m_database->dialect() == Dialect::SQLite ? QFileInfo(databasePath()).size() : 0;

    auto window = unlockedWindow();
    m_boxes->queueAnswer(firstAnswer);
    if (secondAnswer)
        m_boxes->queueAnswer(secondAnswer);
    window->findChild<QPushButton *>(QStringLiteral("cmdDbCompactRepair"))->click();

    const QList<Request> boxes = m_boxes->messageBoxes();
    QCOMPARE(boxes.size(), secondAnswer ? 2 : 1);
    QCOMPARE(boxes.at(0).text, CompactQuestion1);
    QCOMPARE(boxes.at(0).title, QStringLiteral("Database Compaction/Repair"));
    QCOMPARE(boxes.at(0).icon(), MessageBoxService::Question);
    QCOMPARE(boxes.at(0).buttons(), MessageBoxService::YesNo);
    if (secondAnswer) {
        QCOMPARE(boxes.at(1).text, CompactQuestion2);
        QCOMPARE(boxes.at(1).title, QStringLiteral("Database Compaction/Repair"));
    }
    QVERIFY(window->commandsEnabled());
    DbConnection connection = m_database->openConnection();
    const DatabaseDigest after = digestOf(connection);
    QVERIFY2(after == before, qPrintable(digestDifference(before, after)));
    if (m_database->dialect() == Dialect::SQLite) {
        if (compacted)
            QVERIFY(QFileInfo(databasePath()).size() < sizeBefore);
        else
            QCOMPARE(QFileInfo(databasePath()).size(), sizeBefore);
    }
}

void tst_frmMain::compactionReportsIntegrityFindings()
{
    if (m_database->dialect() != Dialect::SQLite)
        QSKIP("the integrity check is SQLite's");
    {
        DbConnection connection = m_database->openConnection();
        // The index is filled from UserName, and then its stored definition is changed to
        // Password. The entries no longer match what the definition asks for, so the integrity
        // check reports the operators' rows as missing from the index.
        connection.exec(QStringLiteral("CREATE INDEX \"IX_CheckMe\" ON \"tblOperator\" (\"UserName\")"));
        // SQLite refuses an UPDATE of its schema table unless this is on.
        connection.exec(QStringLiteral("PRAGMA writable_schema=ON"));
        connection.exec(QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX \"IX_CheckMe\" ON "
                                       "\"tblOperator\" (\"Password\")' WHERE name = 'IX_CheckMe'"));
    }
    auto window = unlockedWindow();
    window->findChild<QPushButton *>(QStringLiteral("cmdDbCompactRepair"))->click();
    const QStringList texts = m_boxes->texts();
    // Two questions, both answered with the default Yes, and then the report. The findings end in
    // an error message, not in a silent success.
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts.at(2).startsWith(QStringLiteral("Error # 357:  Error: ")), qPrintable(texts.at(2)));
    QVERIFY2(texts.at(2).contains(QStringLiteral("missing from index IX_CheckMe")), qPrintable(texts.at(2)));
    QVERIFY(window->commandsEnabled());
}

void tst_frmMain::removeLocksSaysNothing()
{
    QCOMPARE(count(QStringLiteral("tblCustomerLock")), 1);
    const qint64 customers = count(QStringLiteral("tblCustomer"));
    auto window = unlockedWindow();
    window->findChild<QPushButton *>(QStringLiteral("cmdDbRemoveLocks"))->click();
    // No question, no success message and no error: the only sign of the work is the emptied lock
    // table.
    QCOMPARE(m_boxes->requests().size(), 0);
    QCOMPARE(count(QStringLiteral("tblCustomerLock")), 0);
    // The locks refer to accounts, so this makes sure that only the locks went.
    QCOMPARE(count(QStringLiteral("tblCustomer")), customers);

    // Again, with no lock left: still silent.
    window->findChild<QPushButton *>(QStringLiteral("cmdDbRemoveLocks"))->click();
    QCOMPARE(m_boxes->requests().size(), 0);
    QVERIFY(window->commandsEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
