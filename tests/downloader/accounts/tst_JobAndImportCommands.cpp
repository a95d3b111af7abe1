/*
 * Drives the job and import commands of an account manager window against a database built anew
 * for every test row, and checks the database rows, the message texts and the state of the window
 * afterwards. init() builds the home, the database, the scripted message boxes and the window in
 * that order, and cleanup() drops them in reverse. The job test answers a modal form from a
 * callback registered before the command is dispatched. The import test prepares a source path,
 * queues it as the file dialog's answer, dispatches the import and compares the source folder
 * before and after.
 */
#include "controls/datasource/AccountFixture.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/AccountManagerCommands.h"
#include "downloader/accounts/JobAndImportCommands.h"
#include "downloader/accounts/frmAccountManager.h"
#include "downloader/accounts/frmJob.h"
#include "platform/db/RecordSet.h"
#include "schema/Schema.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

// The account manager's job and import commands once they are handed over.
class tst_JobAndImportCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void installEnablesTheCommands();
    void jobCommandsOpenTheJobForm_data();
    void jobCommandsOpenTheJobForm();
    void importFromTheChosenFile_data();
    void importFromTheChosenFile();

private:
    void selectAccount(const QString &number);
    QString makeSource(bool failingTable);

    // Each member needs the ones above it: the database is made inside the home and the window
    // works on the database's connection. Members are destroyed last to first, so this order also
    // suits the default destructor.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<frmAccountManager> m_window;
    // Id of the account init() creates; the tests count its job and lock rows with it.
    qint32 m_accountId = 0;
};

namespace
{

// Kept as text because of the leading zeros. It differs from the account in the import source,
// 00005678, so an imported row can be told from this one.
const QString Number = QStringLiteral("00001234");

} // namespace

void tst_JobAndImportCommands::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    registerEditor(m_db->connection());
    m_accountId = AccountFixture::create(m_db->connection(), Number);
    // There is no WHERE clause, so every row of tblCustomer gets this number, not only the account
    // just created.
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelPhoneNumberLine1\" = '5551234'"));
    m_window = std::make_unique<frmAccountManager>();
    m_window->setConnection(m_db->connection());
    JobAndImportCommands::install(m_window.get());
    QVERIFY(m_window->load());
}

void tst_JobAndImportCommands::cleanup()
{
    // The window goes first, while the connection it was given and the message boxes still exist.
    m_window.reset();
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

// Moves the window's own record set to the account, which makes it the one the dispatched command
// works on. By default a failed QVERIFY returns from this helper only: the test is marked as
// failed, but the caller runs on.
void tst_JobAndImportCommands::selectAccount(const QString &number)
{
    RecordSet *list = m_window->accountList();
    QVERIFY(list->find(
        [number](const RecordSet::Row &row) {
            return row.value(QStringLiteral("DownloaderAccountNumber")).toString() == number;
        },
        true));
}

// Builds a second database with one account and returns its path. It is SQLite whatever dialect
// the program's own test database has, because the import reads a file.
QString tst_JobAndImportCommands::makeSource(bool failingTable)
{
    ConnectionInfo info;
    info.dialect = Dialect::SQLite;
    info.databasePath = m_home->filePath(QStringLiteral("source/import.db"));
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(info.databasePath).absolutePath());
    DbConnection source = DbConnection::open(info);
    Schema::createDatabase(source);
    AccountFixture::create(source, QStringLiteral("00005678"));
    // The extra column makes the copy of tblPhone fail partway through the import, which the
    // "failing table" row expects as error 62.
    if (failingTable)
        source.exec(QStringLiteral("ALTER TABLE \"tblPhone\" ADD COLUMN \"Unknown\" INTEGER"));
    // Closed before the path is handed out, because a source that is still open elsewhere is
    // refused, as the "source in use" row shows.
    source.close();
    return info.databasePath;
}

void tst_JobAndImportCommands::installEnablesTheCommands()
{
    // The key doubles as the failure text, so a failed check names its command.
    for (const char *key : { "btnNewJob", "btnEditJob", "btnViewJob", "btnImport" })
        QVERIFY2(m_window->commands()->action(QLatin1String(key))->isEnabled(), key);
}

void tst_JobAndImportCommands::jobCommandsOpenTheJobForm_data()
{
    QTest::addColumn<QString>("key");
    // Edit and view need a job to open, while new starts without one.
    QTest::addColumn<bool>("withJob");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("new") << "btnNewJob" << false << true;
    QTest::newRow("edit") << "btnEditJob" << true << true;
    QTest::newRow("view") << "btnViewJob" << true << false;
}

void tst_JobAndImportCommands::jobCommandsOpenTheJobForm()
{
    QFETCH(QString, key);
    QFETCH(bool, withJob);
    QFETCH(bool, okEnabled);
    if (withJob) {
        // Made through the form itself.
        frmJob maker;
        maker.setConnection(m_db->connection());
        maker.setAccountNumber(Number);
        maker.setPanelVersion(6);
        QVERIFY(maker.load());
        // OK stores the job without the form having been shown; the count below confirms the row.
        QTest::mouseClick(maker.okButton(), Qt::LeftButton);
    }
    QCOMPARE(jobRows(m_db->connection(), m_accountId), withJob ? 1 : 0);
    // The job was stored by a separate form, so the window rereads its list before the account is
    // selected.
    m_window->refresh();
    selectAccount(Number);
    // The checks in the callback run only if a form appears. Without this flag, a command that
    // opened nothing would skip them unnoticed.
    bool seen = false;
    // Registered before the dispatch, which does not return until the modal form has closed.
    onNextModal<frmJob>([&](frmJob *form) {
        seen = true;
        QCOMPARE(form->accountNumber(), Number);
        QCOMPARE(form->panelVersion(), 6);
        QCOMPARE(form->okButton()->isEnabled(), okEnabled);
        QCOMPARE(lockRows(m_db->connection(), m_accountId), 1);
        // A disabled button ignores clicks, so the view row has to leave through Cancel.
        if (okEnabled)
            QTest::mouseClick(form->okButton(), Qt::LeftButton);
        else
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    });
    m_window->commands()->dispatch(key);
    QVERIFY(seen);
    QCOMPARE(m_boxes->texts(), QStringList());
    // All three commands end at one job: new goes from 0 to 1, while edit and view stay at 1.
    QCOMPARE(jobRows(m_db->connection(), m_accountId), 1);
    // The form and its lock are gone when the command ends.
    QCOMPARE(lockRows(m_db->connection(), m_accountId), 0);
}

void tst_JobAndImportCommands::importFromTheChosenFile_data()
{
    // "source", "failing", "rollback", "read-only", "in use", "text", "empty",
    // "missing", "folder", "own", "" (cancelled)
    QTest::addColumn<QString>("choice");
    // The exact message texts in order; an empty list means the import runs without a message.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("imported");
    const QString incompatible = QStringLiteral("Error # 118:  Incompatible file type selected");
    QTest::newRow("cancelled") << "" << QStringList() << false;
    QTest::newRow("source") << "source" << QStringList() << true;
    // The failure comes in tblPhone, yet tblCustomer must not keep the account either: a failed
    // import leaves no part of it behind.
    QTest::newRow("failing table") << "failing"
                                   << QStringList { QStringLiteral(
                                          "Error # 62:  Error copying table.tblPhone") }
                                   << false;
    QTest::newRow("rollback journal stays") << "rollback" << QStringList() << true;
    QTest::newRow("read-only source") << "read-only" << QStringList() << true;
    QTest::newRow("source in use") << "in use"
                                   << QStringList { QStringLiteral(
                                          "Error # 118:  The database is in use by another program; it "
                                          "cannot be opened for sole use.") }
                                   << false;
    QTest::newRow("not a database") << "text" << QStringList { incompatible } << false;
    // SQLite takes a file of zero bytes for a database without tables, so this row gets a
    // different message from the text file.
    QTest::newRow("empty file") << "empty"
                                << QStringList { QStringLiteral(
                                       "Selected database does not contain Korvel data") }
                                << false;
    QTest::newRow("missing file")
        << "missing"
        << QStringList { QStringLiteral(
               "Error # 118:  The selected file cannot be read: No such file or directory") }
        << false;
    // The real message contains the path, which is known only when the test runs; the test
    // replaces this entry.
    QTest::newRow("folder") << "folder" << QStringList { QStringLiteral("<folder>") } << false;
    QTest::newRow("the program's own")
        << "own"
        << QStringList { QStringLiteral(
               "Error # 118:  The selected file is the database this program is using; "
               "accounts cannot be imported from it.") }
        << false;
}

namespace
{

// What the import must leave as it found it: the names in the source's
// folder, and the source's bytes.
struct FolderState {
    // Would reveal a journal or other side file created next to the source.
    QStringList names;
    QByteArray bytes;
    bool operator==(const FolderState &) const = default;
};

// A path that cannot be opened as a file, such as a folder or a missing file, yields empty bytes,
// so its two states still compare equal.
FolderState folderState(const QString &path)
{
    FolderState state;
    state.names = QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        state.bytes = file.readAll();
    return state;
}

} // namespace

void tst_JobAndImportCommands::importFromTheChosenFile()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, messages);
    QFETCH(bool, imported);
    QString path;
    // Lives until the test function ends, so for "in use" the connection is still open while the
    // import runs. The other choices leave it unopened.
    DbConnection holder;
    if (choice == QLatin1String("source") || choice == QLatin1String("failing")
        || choice == QLatin1String("rollback") || choice == QLatin1String("read-only")
        || choice == QLatin1String("in use")) {
        path = makeSource(choice == QLatin1String("failing"));
        if (choice == QLatin1String("rollback")) {
            ConnectionInfo info;
            info.databasePath = path;
            // The connection is a temporary that ends with this statement, unlike holder.
            DbConnection::open(info).exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        } else if (choice == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
            // Without write permission on the folder nothing can be created beside the file. The
            // execute permission stays, or the file itself could not be reached.
            QVERIFY(QFile::setPermissions(
                QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (choice == QLatin1String("in use")) {
            ConnectionInfo info;
            info.databasePath = path;
            holder = DbConnection::open(info);
        }
    } else if (choice == QLatin1String("text") || choice == QLatin1String("empty")) {
        path = m_home->filePath(QStringLiteral("source/notes.db"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Closed at the end of this block, so the text is on disk before the import reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 47 bytes repeated 200 times make 9400, well beyond SQLite's 100-byte header, so the file
        // is turned down for its content and not its length. For "empty", opening for writing has
        // already created a file of zero bytes.
        if (choice == QLatin1String("text"))
            file.write(QByteArray("these are not the accounts you are looking for\n").repeated(200));
    } else if (choice == QLatin1String("missing")) {
        path = m_home->filePath(QStringLiteral("source/gone.db"));
    } else if (choice == QLatin1String("folder")) {
        path = m_home->filePath(QStringLiteral("source"));
        QVERIFY(QDir().mkpath(path));
        messages
            = { QStringLiteral("Error # 118:  The selected file cannot be read: %1 is a folder.").arg(path) };
    } else if (choice == QLatin1String("own")) {
        if (m_db->dialect() != Dialect::SQLite)
            QSKIP("the program's own database is a file only on SQLite");
        path = m_db->info().databasePath;
    }
    // Taken after all preparation, so a later difference can only stem from the import.
    const FolderState before = folderState(path);
    // An empty path stands for a cancelled dialog.
    m_boxes->queueFileName(path);
    m_window->commands()->dispatch(QStringLiteral("btnImport"));
    // Restored ahead of the checks, because a failed check returns at once and the home could then
    // not delete what is in this folder.
    if (choice == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(QFileInfo(path).absolutePath(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QCOMPARE(m_boxes->requests().first().kind, ScriptedMessageBoxService::Kind::OpenFile);
    QCOMPARE(m_boxes->requests().first().text, QStringLiteral("Select database to inport accounts from"));
    // No folder named: the dialog starts in the documents folder, never beside
    // the live database.
    QCOMPARE(m_boxes->requests().first().defaultText, QString());
    // texts() does not include the file dialog: a successful import expects an empty list although
    // one request was recorded.
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(m_db->connection()
                 .scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = '00005678'"))
                 .toInt(),
        imported ? 1 : 0);
    // The source is read, never written: same bytes (its journal mode
    // included), nothing made beside it.
    if (!path.isEmpty() && choice != QLatin1String("own") && choice != QLatin1String("in use")) {
        // The two choices left out are files on which this test itself holds an open connection.
        const FolderState after = folderState(path);
        QCOMPARE(after.names, before.names);
        QVERIFY(after.bytes == before.bytes);
    }
    // The window's controls are back.
    QVERIFY(m_window->toolBar()->isEnabled());
    // An enabled toolbar can still contain a disabled button, so the button is checked as well.
    QVERIFY(m_window->toolBar()
                ->widgetForAction(m_window->commands()->action(QStringLiteral("btnImport")))
                ->isEnabled());
}

QTEST_MAIN(tst_JobAndImportCommands)
#include "tst_JobAndImportCommands.moc"
