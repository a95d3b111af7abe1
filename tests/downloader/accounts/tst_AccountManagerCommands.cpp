/*
 * Drives the account manager's commands from start to end. Each test starts with its own database,
 * one dealer account and a loaded window, runs commands by key, and checks the message boxes, the
 * rows left in the database and the window's state. A command with a modal dialog does not return
 * until the dialog closes, so dialog handlers and box answers are set up before it is dispatched.
 * Many tests finish by checking that no account lock is left. The two data-driven tests open a
 * window of their own and use real mouse clicks, because they are about the grid's selection and
 * the commands agreeing.
 */
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/StatusFormCanceller.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/AccountListModel.h"
#include "downloader/accounts/AccountManagerCommands.h"
#include "downloader/accounts/Customer.h"
#include "downloader/accounts/UpgradeAccount.h"
#include "downloader/accounts/frmAccountManager.h"
#include "downloader/accounts/frmNewAccount.h"
#include "downloader/editor/EditorRequest.h"
#include "platform/db/RecordSet.h"
#include "schema/FactoryDefaults.h"
#include "schema/TableCatalog.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolBar>

// The account manager's commands against a real database, dialogs driven
// on the offscreen platform.
class tst_AccountManagerCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and once for each data
    // row of the data-driven ones, so no test sees rows that another one wrote.
    void init();
    void cleanup();

    void newAccountFromFactoryDefault();
    void newAccountWithAnExistingNumberAsksAgain();
    void newAccountOfAnUnknownPanelTypeIsTakenBack();
    void newAccountThatCannotBeLockedAsksAgain();
    void cancelledCopyTakesTheNewAccountBack();
    void deleteAccount();
    void deleteRefusesFactoryDefaultInAnyCase();
    void upgradeAccount();
    void upgradeCancelledChangesNothing();
    void noCurrentRow();
    void commandsWithoutTheirWindowStayDisabled();
    void editAndViewHandTheAccountToTheEditor();
    void jobCommandsFolderRules();
    void deleteJob();
    // Qt Test pairs a function with its data by name, so the _data suffix has to stay in step with
    // the test's name.
    void commandsUseTheRowTheGridShows_data();
    void commandsUseTheRowTheGridShows();
    void everyCommandTakesTheClickedAccount_data();
    void everyCommandTakesTheClickedAccount();

private:
    void select(const QString &number);
    int lockRows();
    std::function<std::optional<int>(const ScriptedMessageBoxService::Request &)> recordBusy(
        QStringList *phrases);

    // Declared in the order they depend on each other. Members are destroyed in reverse, so the
    // window goes before the database even if cleanup() did not run.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<frmAccountManager> m_window;
};

namespace
{

// The account that init() creates for every test. Account numbers are stored with eight digits,
// and the tests expect the fixture to have put this one in the folder DEALER.
const QString Dealer = QStringLiteral("00001234");

} // namespace

void tst_AccountManagerCommands::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    // The test database is built on the home directory object, so the home has to exist first and
    // outlive it.
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    // In place before the window loads, so that a box raised during loading is answered by the
    // script and does not wait for a user.
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // The editor process is registered on the connection before any command takes an account lock
    // through it.
    registerEditor(m_db->connection());
    AccountFixture::create(m_db->connection(), Dealer);
    m_window = std::make_unique<frmAccountManager>();
    m_window->setConnection(m_db->connection());
    QVERIFY(m_window->load());
    m_window->applyFilter();
}

void tst_AccountManagerCommands::cleanup()
{
    // Undone in the reverse order of init(): the window still uses the connection of m_db, and
    // m_db was built on m_home.
    m_window.reset();
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

// Makes the account the current row of the window's list, which is the row a dispatched command
// works on. The QVERIFY leaves only this helper when the number isn't listed: the failure is
// recorded, but the calling test runs on.
void tst_AccountManagerCommands::select(const QString &number)
{
    QVERIFY(m_window->accountList()->find(
        [number](const RecordSet::Row &row) {
            return row.value(QStringLiteral("DownloaderAccountNumber")).toString() == number;
        },
        true));
}

// Counts the locks on all accounts, so 0 means that neither the source nor a new account is still
// held. Inside this class the name hides the free function lockRows() of the support header, which
// counts for one account.
int tst_AccountManagerCommands::lockRows()
{
    return m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\"")).toInt();
}

// Records the window's busy phrase at every message box.
std::function<std::optional<int>(const ScriptedMessageBoxService::Request &)>
tst_AccountManagerCommands::recordBusy(QStringList *phrases)
{
    // Returning nullopt leaves the answer to the queue, so a test can record phrases and still
    // queue a Yes. The list behind phrases must outlive the boxes that are raised.
    return [this, phrases](const ScriptedMessageBoxService::Request &) -> std::optional<int> {
        // An idle window adds an empty string instead of nothing, so a box shown outside the busy
        // time makes the comparison fail.
        phrases->append(m_window->isBusy() ? m_window->busyMessage() : QString());
        return std::nullopt;
    };
}

void tst_AccountManagerCommands::newAccountFromFactoryDefault()
{
    DbConnection &c = m_db->connection();
    // The factory default account for panel type 13, revision 6. The same two numbers are expected
    // on the copy further down.
    const QString source = FactoryDefaults::accountNumber(13, 6);
    select(source);
    QString shownFolder;
    // Has to be installed before the dispatch, which returns only after the dialog has been
    // closed. The lambda writes to locals by reference, which works because the dispatch is still
    // running when it is called.
    onNextModal<frmNewAccount>([&](frmNewAccount *dialog) {
        shownFolder = dialog->destinationFolder();
        // Typed the way an operator would: 42 must be stored as 00000042 and smith as SMITH, which
        // the checks below look for.
        dialog->setDestinationAccountNumber(QStringLiteral("42"));
        dialog->setDestinationFolder(QStringLiteral("smith"));
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    });
    m_window->commands()->dispatch(QStringLiteral("btnNewAccount"));

    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    // The Factory Default folder is not offered as the destination. A source in an ordinary folder
    // does offer its own, as the next test shows with DEALER.
    QCOMPARE(shownFolder, QString());
    const qint32 created = accountIdOf(c, QStringLiteral("00000042"));
    const qint32 reference = accountIdOf(c, source);
    QVERIFY(created > 0);
    QCOMPARE(valueOf(c, QStringLiteral("SELECT \"Folder\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                 { created })
                 .toString(),
        QStringLiteral("SMITH"));
    QCOMPARE(valueOf(c, QStringLiteral("SELECT \"PanelType\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                 { created })
                 .toInt(),
        13);
    QCOMPARE(
        valueOf(c, QStringLiteral("SELECT \"PanelRevision\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
            { created })
            .toInt(),
        6);
    // A complete copy has as many rows as its source in each per-account table. Walking the
    // catalog means that a table added there later is covered without a change here. The history
    // buffer is left out of the comparison.
    for (const TableDef *table : TableCatalog::perAccountTables()) {
        if (table->name == QLatin1String("tblHistoryBuffer"))
            continue;
        QVERIFY2(countRows(c, table->name, created) == countRows(c, table->name, reference),
            qPrintable(table->name));
    }
    QCOMPARE(countRows(c, QStringLiteral("tblEventReportingMask"), created),
        countRows(c, QStringLiteral("tblEventReportingMask"), reference));
    // Equal counts would also hold for 0 and 0, so this makes sure that there were rows to copy.
    QVERIFY(countRows(c, QStringLiteral("tblEventReportingMask"), created) > 0);
    QCOMPARE(lockRows(), 0);
    QVERIFY(!m_window->isBusy());
    // The list shows the new account.
    select(QStringLiteral("00000042"));
}

// A number that is already taken brings an error and then the dialog again, with the number
// emptied and the folder kept, until the operator gives a free number or cancels.
void tst_AccountManagerCommands::newAccountWithAnExistingNumberAsksAgain()
{
    select(Dealer);
    const int before = m_window->accountList()->recordCount();
    int dialogs = 0;
    // The handler for the second dialog is installed from within the first, just before the click
    // on Create. Both dialogs come up inside the one dispatch() below, so the test gets no other
    // chance to step in.
    onNextModal<frmNewAccount>([&](frmNewAccount *dialog) {
        ++dialogs;
        QCOMPARE(dialog->destinationFolder(), QStringLiteral("DEALER"));
        // The factory default for panel type 13, revision 5 is already in the database, so its
        // number is bound to collide.
        dialog->setDestinationAccountNumber(FactoryDefaults::accountNumber(13, 5));
        onNextModal<frmNewAccount>([&](frmNewAccount *again) {
            ++dialogs;
            QCOMPARE(again->destinationAccountNumber(), QString());
            QCOMPARE(again->destinationFolder(), QStringLiteral("DEALER"));
            QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    });
    m_window->commands()->dispatch(QStringLiteral("btnNewAccount"));
    // Two dialogs and one box show that the question was asked again once, and that cancelling
    // ended the command without another message.
    QCOMPARE(dialogs, 2);
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 17:  Error account # %1 already exists.  Please "
                                     "choose a different one.")
                          .arg(FactoryDefaults::accountNumber(13, 5)) });
    QCOMPARE(m_window->accountList()->recordCount(), before);
    QCOMPARE(lockRows(), 0);
}

// The copy fails after the new account was begun, because its panel type is unknown. The account
// must be taken back, both locks released and the busy state ended.
void tst_AccountManagerCommands::newAccountOfAnUnknownPanelTypeIsTakenBack()
{
    DbConnection &c = m_db->connection();
    c.exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelType\" = 99 WHERE \"DownloaderAccountNumber\" = ?"),
        { Dealer });
    // The UPDATE went past the window, whose list was read in init(), so the list is read again
    // before the account is selected.
    m_window->refresh();
    select(Dealer);
    QStringList busy;
    m_boxes->setHandler(recordBusy(&busy));
    onNextModal<frmNewAccount>([&](frmNewAccount *dialog) {
        dialog->setDestinationAccountNumber(QStringLiteral("43"));
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    });
    m_window->commands()->dispatch(QStringLiteral("btnNewAccount"));
    QCOMPARE(
        m_boxes->texts(), QStringList { QStringLiteral("Error # 111:  Panel type:  99 isn't recognized.") });
    // One entry: the error is shown while the copy still counts as running. The next check shows
    // that the busy state ends after the box.
    QCOMPARE(busy, QStringList { QStringLiteral("an account is being copied") });
    QVERIFY(!m_window->isBusy());
    QCOMPARE(accountIdOf(c, QStringLiteral("00000043")), 0);
    QCOMPARE(lockRows(), 0);
}

// The new row is written, but taking its lock fails with a database error:
// error 109, the row is taken back, and the dialog asks again, where the
// same number now succeeds.
void tst_AccountManagerCommands::newAccountThatCannotBeLockedAsksAgain()
{
    DbConnection &c = m_db->connection();
    const bool postgres = c.dialect() == Dialect::PostgreSQL;
    // Makes every INSERT into the lock table fail from inside the database. PostgreSQL needs a
    // function for the trigger to call, while SQLite takes the body in the trigger itself.
    const auto refuseLocks = [&] {
        if (postgres) {
            c.exec(
                QStringLiteral("CREATE FUNCTION refuse_lock() RETURNS trigger AS $$ BEGIN "
                               "RAISE EXCEPTION 'the lock table is not available'; END $$ LANGUAGE plpgsql"));
            c.exec(QStringLiteral("CREATE TRIGGER refuse_lock BEFORE INSERT ON \"tblCustomerLock\" "
                                  "FOR EACH ROW EXECUTE FUNCTION refuse_lock()"));
        } else {
            c.exec(QStringLiteral("CREATE TRIGGER refuse_lock BEFORE INSERT ON \"tblCustomerLock\" "
                                  "BEGIN SELECT RAISE(ABORT, 'the lock table is not available'); END"));
        }
    };
    const auto allowLocks = [&] {
        // PostgreSQL wants the table named when a trigger is dropped, SQLite does not. The
        // PostgreSQL function stays until the end of the test.
        c.exec(postgres ? QStringLiteral("DROP TRIGGER refuse_lock ON \"tblCustomerLock\"")
                        : QStringLiteral("DROP TRIGGER refuse_lock"));
    };
    select(Dealer);
    const int before = m_window->accountList()->recordCount();
    int dialogs = 0;
    // Starts at -1 so that the 0 expected later can only come from the lookup in the second
    // dialog, not from a handler that never ran.
    qint32 leftBehind = -1;
    onNextModal<frmNewAccount>([&](frmNewAccount *dialog) {
        ++dialogs;
        // The source is open and locked by now; the new account's lock fails.
        refuseLocks();
        dialog->setDestinationAccountNumber(QStringLiteral("45"));
        onNextModal<frmNewAccount>([&](frmNewAccount *again) {
            ++dialogs;
            // Looked up before the second attempt, since after it the number belongs to the
            // account that was created successfully.
            leftBehind = accountIdOf(c, QStringLiteral("00000045"));
            // Has to come before the click on Create below, or the second attempt would be refused
            // its lock as well.
            allowLocks();
            QCOMPARE(again->destinationAccountNumber(), QString());
            QCOMPARE(again->destinationFolder(), QStringLiteral("DEALER"));
            // Using the same number again is part of the test: a row left from the first attempt
            // would bring error 17 for an existing number.
            again->setDestinationAccountNumber(QStringLiteral("45"));
            QTest::mouseClick(again->createButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    });
    m_window->commands()->dispatch(QStringLiteral("btnNewAccount"));

    QCOMPARE(dialogs, 2);
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Error # 109:  Error creating customer.") });
    // Nothing of the first attempt stayed behind.
    QCOMPARE(leftBehind, 0);
    const qint32 created = accountIdOf(c, QStringLiteral("00000045"));
    QVERIFY(created > 0);
    // Rows in tblSystem show that the second attempt went on to copy the panel data and did not
    // stop at the customer row.
    QVERIFY(countRows(c, QStringLiteral("tblSystem"), created) > 0);
    // One account more after two attempts, so the first one left nothing in the list either.
    QCOMPARE(m_window->accountList()->recordCount(), before + 1);
    QCOMPARE(lockRows(), 0);
    QVERIFY(!m_window->isBusy());
    // PostgreSQL refuses to drop a function that a trigger still uses, so this comes after
    // allowLocks() has removed the trigger.
    if (postgres)
        c.exec(QStringLiteral("DROP FUNCTION refuse_lock()"));
}

// Cancelling the copy from its status form must leave no account, no lock and no busy state
// behind.
void tst_AccountManagerCommands::cancelledCopyTakesTheNewAccountBack()
{
    select(Dealer);
    // Declared outside the handler so that it outlives it and can still be asked afterwards
    // whether it pressed Cancel.
    std::unique_ptr<StatusFormCanceller> canceller;
    onNextModal<frmNewAccount>([&](frmNewAccount *dialog) {
        dialog->setDestinationAccountNumber(QStringLiteral("44"));
        // Created just before the copy starts. The predicate accepts whatever text it is given, so
        // the cancel does not depend on a particular status message.
        canceller = std::make_unique<StatusFormCanceller>([](const QString &) { return true; });
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    });
    m_window->commands()->dispatch(QStringLiteral("btnNewAccount"));
    // Without this check the test could pass or fail for another reason than the cancel, for
    // example when the dialog never appeared.
    QVERIFY(canceller && canceller->pressed());
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 61:  The current operation was canceled by the user.") });
    QCOMPARE(accountIdOf(m_db->connection(), QStringLiteral("00000044")), 0);
    QVERIFY(!m_window->isBusy());
    QCOMPARE(lockRows(), 0);
}

void tst_AccountManagerCommands::deleteAccount()
{
    DbConnection &c = m_db->connection();
    // Read first, because once the customer row is deleted the number no longer leads to the id
    // that the row counts need.
    const qint32 id = accountIdOf(c, Dealer);
    select(Dealer);
    QStringList busy;
    // The handler records the busy phrase and declines to answer, so the queued Yes below is what
    // confirms the deletion.
    m_boxes->setHandler(recordBusy(&busy));
    m_boxes->queueAnswer(MessageBoxService::Yes);
    m_window->commands()->dispatch(QStringLiteral("btnDeleteAccount"));
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Ok to delete account # %1").arg(Dealer) });
    QCOMPARE(busy, QStringList { QStringLiteral("an account is being deleted") });
    QVERIFY(!m_window->isBusy());
    QCOMPARE(countRows(c, QStringLiteral("tblCustomer"), id), 0);
    // Sensors stand for the rows that hang on the account: deleting it must clear them too, not
    // just the customer row.
    QCOMPARE(countRows(c, QStringLiteral("tblSensor"), id), 0);
    // The list has to lose the account by itself, since the test does not call refresh() after the
    // command.
    QVERIFY(!m_window->accountList()->find(
        [](const RecordSet::Row &row) {
            return row.value(QStringLiteral("DownloaderAccountNumber")) == Dealer;
        },
        true));
    QCOMPARE(lockRows(), 0);
}

// The folder name is compared without regard to case: an account in 'factory default' is as
// protected as one in the upper-case folder. Delete and upgrade share error 106 and differ in the
// first word of the text.
void tst_AccountManagerCommands::deleteRefusesFactoryDefaultInAnyCase()
{
    m_db->connection().exec(QStringLiteral("UPDATE \"tblCustomer\" SET \"Folder\" = 'factory default' WHERE "
                                           "\"DownloaderAccountNumber\" = ?"),
        { Dealer });
    m_window->refresh();
    select(Dealer);
    m_window->commands()->dispatch(QStringLiteral("btnDeleteAccount"));
    m_window->commands()->dispatch(QStringLiteral("btnUpgradeAccount"));
    // The two errors are the only boxes, so the refusal comes before the operator is asked to
    // confirm anything.
    QCOMPARE(m_boxes->texts(),
        (QStringList {
            QStringLiteral(
                "Error # 106:  Deleting of an account in the Factory Default folder isn't allowed."),
            QStringLiteral(
                "Error # 106:  upgrading of an account in the Factory Default folder isn't allowed.") }));
    QVERIFY(accountIdOf(m_db->connection(), Dealer) > 0);
}

void tst_AccountManagerCommands::upgradeAccount()
{
    DbConnection &c = m_db->connection();
    // The fixture's account is at revision 6 already. Setting it to 5 leaves room for an upgrade,
    // which the dialog shows as 1.5 to 1.6.
    c.exec(QStringLiteral(
               "UPDATE \"tblCustomer\" SET \"PanelRevision\" = 5 WHERE \"DownloaderAccountNumber\" = ?"),
        { Dealer });
    m_window->refresh();
    select(Dealer);
    QStringList busy;
    m_boxes->setHandler(recordBusy(&busy));
    QString offered;
    onNextModal<UpgradeAccount>([&](UpgradeAccount *dialog) {
        // Read while the dialog is open and checked after the dispatch, when the dialog may no
        // longer exist.
        offered = dialog->versionString();
        dialog->newVersionList()->setCurrentIndex(dialog->newVersionList()->findText(QStringLiteral("1.6")));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // Answers the first box, the question whether to upgrade. For the second box only its presence
    // and the busy phrase are checked.
    m_boxes->queueAnswer(MessageBoxService::Yes);
    m_window->commands()->dispatch(QStringLiteral("btnUpgradeAccount"));
    QCOMPARE(offered, QStringLiteral("1.5"));
    QCOMPARE(m_boxes->texts().size(), 2);
    QCOMPARE(m_boxes->texts().at(0), QStringLiteral("Ok to upgrade account # %1 to version 1.6").arg(Dealer));
    // One phrase for each of the two boxes: the window counts as busy from the question on until
    // after the final message.
    QCOMPARE(busy,
        (QStringList { QStringLiteral("an account is being upgraded"),
            QStringLiteral("an account is being upgraded") }));
    QCOMPARE(valueOf(c,
                 QStringLiteral(
                     "SELECT \"PanelRevision\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
                 { Dealer })
                 .toInt(),
        6);
    // The current row of the list must show the new revision too, although the test itself does
    // not read the list again.
    QCOMPARE(m_window->accountList()->value(QStringLiteral("PanelRevision")).toInt(), 6);
    QCOMPARE(lockRows(), 0);
}

// Cancelling the dialog ends the command without a box, releases the lock and leaves the revision
// at 6, the value the fixture gave the account.
void tst_AccountManagerCommands::upgradeCancelledChangesNothing()
{
    select(Dealer);
    onNextModal<UpgradeAccount>(
        [](UpgradeAccount *dialog) { QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); });
    m_window->commands()->dispatch(QStringLiteral("btnUpgradeAccount"));
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(lockRows(), 0);
    QCOMPARE(valueOf(m_db->connection(),
                 QStringLiteral(
                     "SELECT \"PanelRevision\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
                 { Dealer })
                 .toInt(),
        6);
}

void tst_AccountManagerCommands::noCurrentRow()
{
    // A folder that no account has empties the list, so that there is no current row for the
    // command to work on.
    m_window->folderFilterBox()->setText(QStringLiteral("nothing like it"));
    m_window->applyFilter();
    // Drops whatever filtering may have shown, so that the box checked below comes from the
    // command.
    m_boxes->clear();
    m_window->commands()->dispatch(QStringLiteral("btnDeleteAccount"));
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("No account selected") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("New Job"));
}

// Commands that need a window or editor opened for them stay disabled until an opener is set.
// Setting one enables its commands at once.
void tst_AccountManagerCommands::commandsWithoutTheirWindowStayDisabled()
{
    AccountManagerCommands *commands = m_window->commands();
    const QStringList later = { "btnEditAccount", "btnViewAccount", "btnPrintAccount", "btnImport",
        "btnNewJob", "btnEditJob", "btnViewJob" };
    // Checks both directions in one comparison: keys in the list must be disabled and all other
    // keys enabled.
    for (const QString &key : AccountManagerCommands::accountKeys() + AccountManagerCommands::jobKeys())
        QVERIFY2(commands->action(key)->isEnabled() == !later.contains(key), qPrintable(key));
    // A wait frame enables every control again, but not these.
    m_window->refresh();
    // Looks at the tool button and not the action, because enabling the controls of a window can
    // leave a button enabled while its action is not.
    for (const QString &key : later)
        QVERIFY2(!m_window->toolBar()->widgetForAction(commands->action(key))->isEnabled(), qPrintable(key));

    bool opened = false;
    commands->setJobFormOpener([&](const QString &, int, AccountManagerCommands::JobMode) { opened = true; });
    QVERIFY(commands->action(QStringLiteral("btnEditJob"))->isEnabled());
    select(Dealer);
    // Triggered through the action, the way a toolbar click does it, so the link from the action
    // to the command is tested as well.
    commands->action(QStringLiteral("btnEditJob"))->trigger();
    QVERIFY(opened);
}

void tst_AccountManagerCommands::editAndViewHandTheAccountToTheEditor()
{
    // Each request owns its Customer, and an account opened for editing keeps its lock as long as
    // that Customer lives.
    std::vector<EditorRequest> requests;
    m_window->commands()->setEditorOpener([&](std::unique_ptr<Customer> account, bool viewOnly) {
        requests.push_back(EditorRequest::forAccount(std::move(account), viewOnly));
    });

    select(FactoryDefaults::accountNumber(13, 6));
    m_window->commands()->dispatch(QStringLiteral("btnEditAccount"));
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 102:  Editing of an account in the Factory Default "
                                     "folder isn't allowed.") });
    // Viewing is allowed where editing is refused, and takes no lock: the request arrives with
    // viewOnly set and holdsLock() false.
    m_window->commands()->dispatch(QStringLiteral("btnViewAccount"));
    QCOMPARE(requests.size(), size_t(1));
    QVERIFY(requests.back().viewOnly);
    QVERIFY(!requests.back().customer->holdsLock());
    QCOMPARE(requests.back().panelType, 13);
    QCOMPARE(requests.back().panelRevision, 6);

    select(Dealer);
    m_window->commands()->dispatch(QStringLiteral("btnEditAccount"));
    QCOMPARE(requests.size(), size_t(2));
    QVERIFY(!requests.back().viewOnly);
    QVERIFY(requests.back().customer->holdsLock());
    // The editor keeps the lock; a second editor is refused with the holder.
    m_window->commands()->dispatch(QStringLiteral("btnEditAccount"));
    // Still two requests: the second edit never reached the opener, because the first one, held in
    // the vector, has the account locked.
    QCOMPARE(requests.size(), size_t(2));
    QVERIFY(m_boxes->texts().last().startsWith(
        QStringLiteral("Error # 104:  Account # %1 is currently in use by:  Computer: ").arg(Dealer)));
    QCOMPARE(m_boxes->last().style, int(MessageBoxService::Exclamation));
    // Destroys the customers and with them the lock of the open editor. The count below would
    // otherwise be 1.
    requests.clear();
    QCOMPARE(lockRows(), 0);
}

// Creating a job is refused for accounts in the Factory Default and the Template folder, each with
// its own error, while editing a job is allowed in Template.
void tst_AccountManagerCommands::jobCommandsFolderRules()
{
    QList<int> modes;
    m_window->commands()->setJobFormOpener(
        [&](const QString &, int, AccountManagerCommands::JobMode mode) { modes.append(int(mode)); });
    select(FactoryDefaults::accountNumber(13, 6));
    m_window->commands()->dispatch(QStringLiteral("btnNewJob"));
    m_db->connection().exec(QStringLiteral("UPDATE \"tblCustomer\" SET \"Folder\" = 'TEMPLATE' WHERE "
                                           "\"DownloaderAccountNumber\" = ?"),
        { Dealer });
    // The folder was changed behind the window's back, so the list is read again before the rule
    // for the Template folder is tried.
    m_window->refresh();
    select(Dealer);
    m_window->commands()->dispatch(QStringLiteral("btnNewJob"));
    m_window->commands()->dispatch(QStringLiteral("btnEditJob"));
    m_window->commands()->dispatch(QStringLiteral("btnCopyJob"));
    QCOMPARE(m_boxes->texts(),
        (QStringList {
            QStringLiteral(
                "Error # 107:  Creating a job for an account in the Factory Default folder isn't allowed."),
            QStringLiteral(
                "Error # 112:  Creating a job for an account in the Template folder isn't allowed.") }));
    // One mode in all: both attempts at a new job stopped at their error, the edit went through,
    // and btnCopyJob added neither a mode nor a box.
    QCOMPARE(modes, QList<int> { int(AccountManagerCommands::JobMode::Edit) });
}

// Goes through three states of one account: no job, a job while another connection holds the
// account, and a job with the account free again.
void tst_AccountManagerCommands::deleteJob()
{
    DbConnection &c = m_db->connection();
    const qint32 id = accountIdOf(c, Dealer);
    select(Dealer);
    m_window->commands()->dispatch(QStringLiteral("btnDeleteJob"));
    QCOMPARE(m_boxes->texts(),
        QStringList {
            QStringLiteral("Error # 108:  Account %1 does not have a job scheduled.").arg(Dealer) });
    QCOMPARE(m_boxes->last().style, int(MessageBoxService::Exclamation));

    c.exec(QStringLiteral(
               "INSERT INTO \"tblJob\" (\"AccountId\", \"ConnectionType\", \"LoadType\") VALUES (?, 1, 0)"),
        { id });
    // While another program holds the account the job stays.
    {
        // Opened on a connection of its own, so that the lock belongs to someone other than the
        // window. The end of the block destroys the holder and frees the account for the last
        // part.
        Customer holder;
        holder.setConnection(m_db->openConnection());
        holder.OpenCustomer(Dealer, true);
        m_boxes->clear();
        m_window->commands()->dispatch(QStringLiteral("btnDeleteJob"));
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY(m_boxes->texts().first().startsWith(
            QStringLiteral("Error # 12:  Account # %1 is currently in use by:  ").arg(Dealer)));
        QVERIFY(m_boxes->texts().first().endsWith(
            QStringLiteral(".  The 'Abort this Job' button on the job status "
                           "window maybe used to delete a job which is in progress.")));
        // The refusal must leave the job in place, not just report the conflict.
        QCOMPARE(countRows(c, QStringLiteral("tblJob"), id), 1);
    }
    m_boxes->clear();
    m_window->refresh();
    select(Dealer);
    m_window->commands()->dispatch(QStringLiteral("btnDeleteJob"));
    // No box at all: deleting a job that nobody holds asks for no confirmation and reports
    // nothing.
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(countRows(c, QStringLiteral("tblJob"), id), 0);
    QCOMPARE(lockRows(), 0);
}

void tst_AccountManagerCommands::commandsUseTheRowTheGridShows_data()
{
    QTest::addColumn<QString>("clicked"); // the account the operator clicks, if any
    QTest::addColumn<QString>("change"); // what another program does before Refresh
    QTest::addColumn<QString>("expected");
    // The test adds this account in folder A1. A newly opened window is expected to select it,
    // although the dealer's number 00001234 is lower.
    const QString first = QStringLiteral("11000001");
    // An empty first or second column skips that step, so this row checks the selection the window
    // makes on its own.
    QTest::newRow("window just opened") << QString() << QString() << first;
    QTest::newRow("account added before it") << Dealer << "add" << Dealer;
    QTest::newRow("account deleted before it") << Dealer << "delete first" << Dealer;
    // With the selected account gone, the selection must move to the dealer account, and the
    // command must follow it there.
    QTest::newRow("selected account deleted") << first << "delete first" << Dealer;
    // A failed read must leave the selection and the command on the account that was clicked.
    QTest::newRow("list could not be read again") << Dealer << "take the job table away" << Dealer;
}

// The account the grid shows selected is the account a command works on,
// whatever another program did to the list before it was read again.
void tst_AccountManagerCommands::commandsUseTheRowTheGridShows()
{
    QFETCH(QString, clicked);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    // Plays the other program: its changes reach the database without the window being told.
    DbConnection other = m_db->openConnection();
    const QString insert
        = QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\", \"Folder\", "
                         "\"PanelType\", \"PanelRevision\") VALUES (?, ?, 13, 6)");
    other.exec(insert, { QStringLiteral("11000001"), QStringLiteral("A1") });
    std::vector<EditorRequest> requests;
    // A window of its own, since the extra account has to be there before the list is first read,
    // and mouse clicks need a window that is shown.
    frmAccountManager window;
    window.setConnection(m_db->connection());
    window.commands()->setEditorOpener([&](std::unique_ptr<Customer> account, bool viewOnly) {
        requests.push_back(EditorRequest::forAccount(std::move(account), viewOnly));
    });
    window.resize(900, 600);
    window.show();
    // Nothing here calls load(), so showing the window must have loaded the list.
    QVERIFY(window.isLoaded());
    QTableView *grid = window.grid();
    // Gives the row an account has in the grid's current order, or -1 when it isn't listed. Asked
    // anew each time, because rows move when the list is read again.
    auto rowOf = [&](const QString &number) {
        for (int row = 0; row < window.model()->rowCount(); ++row) {
            if (window.model()->index(row, AccountListModel::AccountNumberColumn).data() == number)
                return row;
        }
        return -1;
    };
    if (!clicked.isEmpty()) {
        const QModelIndex cell = window.model()->index(rowOf(clicked), 2);
        // visualRect() is in the coordinates of the viewport, so the click goes to the viewport
        // and not to the grid itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(window.accountList()->value(QStringLiteral("DownloaderAccountNumber")).toString(), clicked);
    }
    if (change == QLatin1String("add")) {
        other.exec(insert, { QStringLiteral("10000001"), QStringLiteral("AAA") });
    } else if (change == QLatin1String("delete first")) {
        other.exec(
            QStringLiteral("DELETE FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = '11000001'"));
    } else if (change == QLatin1String("take the job table away")) {
        // Makes the next reading of the list fail, which brings the one box that is counted and
        // cleared below.
        other.exec(QStringLiteral("ALTER TABLE \"tblJob\" RENAME TO \"tblJobAway\""));
    }
    if (!change.isEmpty())
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdRefresh")), Qt::LeftButton);
    if (change == QLatin1String("take the job table away")) {
        // Put back before the edit command runs. The box is cleared so that the later check for no
        // boxes covers the command alone.
        other.exec(QStringLiteral("ALTER TABLE \"tblJobAway\" RENAME TO \"tblJob\""));
        QCOMPARE(m_boxes->texts().size(), 1);
        m_boxes->clear();
    }
    const QModelIndexList shown = grid->selectionModel()->selectedRows();
    QCOMPARE(shown.size(), 1);
    // Qt keeps the selection and the current cell apart, so both are checked: the highlighted row
    // and the row with the focus must be the same.
    QCOMPARE(grid->currentIndex().row(), shown.first().row());
    QCOMPARE(
        window.model()->index(shown.first().row(), AccountListModel::AccountNumberColumn).data().toString(),
        expected);

    QTest::mouseClick(
        window.toolBar()->widgetForAction(window.commands()->action(QStringLiteral("btnEditAccount"))),
        Qt::LeftButton);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    QCOMPARE(requests.size(), size_t(1));
    // The account that was opened, not just the grid's display, has to be the expected one.
    QCOMPARE(requests.back().customer->accountNumber(), expected);
    QVERIFY(!requests.back().viewOnly);
}

void tst_AccountManagerCommands::everyCommandTakesTheClickedAccount_data()
{
    QTest::addColumn<QString>("before"); // what happens between the first click and Refresh
    QTest::addColumn<QString>("key");
    const QStringList keys = { "btnNewAccount", "btnEditAccount", "btnViewAccount", "btnDeleteAccount",
        "btnPrintAccount", "btnUpgradeAccount", "btnNewJob", "btnEditJob", "btnViewJob", "btnDeleteJob" };
    // Four situations with ten commands each give 40 rows. The test picks its branch by these
    // exact words, and "account added" is the one its last else handles.
    const QStringList befores = { "filter typed", "filter typed and applied", "sorted", "account added" };
    for (const QString &before : befores) {
        for (const QString &key : keys)
            QTest::addRow("%s, %s", qPrintable(before), qPrintable(key)) << before << key;
    }
}

// The operator's hand: an account is clicked in the list (the folder filter
// "TEST" shows only 00001111), the filters or the sort are changed or another
// program adds an account, Refresh is clicked once, a row of the list shown
// then is clicked and the command's button pressed at once: the command works
// on the account clicked last, the one the grid shows selected.
void tst_AccountManagerCommands::everyCommandTakesTheClickedAccount()
{
    QFETCH(QString, before);
    QFETCH(QString, key);
    DbConnection &c = m_db->connection();
    const QString insert
        = QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\", \"Folder\", "
                         "\"PanelType\", \"PanelRevision\") VALUES (?, ?, 13, 6)");
    // Together with the dealer and the factory defaults these give a list in which the account
    // clicked last sits in another row than the one clicked first.
    c.exec(insert, { QStringLiteral("00001111"), QStringLiteral("TEST") });
    for (const char *number : { "77772503", "77772504", "77772505" })
        c.exec(insert, { QString::fromLatin1(number), QStringLiteral("FIELD") });

    // Filled by the openers, the dialog handlers and the box handler alike. Only the first entry
    // is compared, as that is the account the command started with.
    QStringList opened; // the account each command opened or handed on
    frmAccountManager window;
    window.setConnection(c);
    AccountManagerCommands *commands = window.commands();
    // The customer passed in is destroyed when the lambda ends, so its lock is gone before the
    // count at the end of the test.
    commands->setEditorOpener(
        [&](std::unique_ptr<Customer> account, bool) { opened.append(account->accountNumber()); });
    commands->setPrintOpener([&](const QString &number) { opened.append(number); });
    commands->setJobFormOpener(
        [&](const QString &number, int, AccountManagerCommands::JobMode) { opened.append(number); });
    window.resize(1000, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *grid = window.grid();
    auto rowOf = [&](const QString &number) {
        for (int row = 0; row < window.model()->rowCount(); ++row) {
            if (window.model()->index(row, AccountListModel::AccountNumberColumn).data() == number)
                return row;
        }
        return -1;
    };
    auto click = [&](const QString &number) {
        const int row = rowOf(number);
        QVERIFY2(row >= 0, qPrintable(number + QStringLiteral(" is not listed")));
        // A row outside the visible part has no place to click, so it is scrolled into view before
        // its rectangle is taken.
        grid->scrollTo(window.model()->index(row, 2));
        QTest::mouseClick(
            grid->viewport(), Qt::LeftButton, {}, grid->visualRect(window.model()->index(row, 2)).center());
    };
    // Selects and deletes the old text before typing, so an empty text simply clears the box.
    auto type = [&](QLineEdit *box, const QString &text) {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    };

    QPushButton *refresh = window.findChild<QPushButton *>(QStringLiteral("cmdRefresh"));
    type(window.folderFilterBox(), QStringLiteral("TEST"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Confirms that the filter left 00001111 alone in the list, so the first click lands on row 0
    // of a much shorter list than the later one.
    QCOMPARE(window.model()->rowCount(), 1);
    click(QStringLiteral("00001111"));
    QString clicked = QStringLiteral("77772504");
    // Matches both situations that begin with these words. The number filter 7777250 keeps
    // 77772503, 77772504 and 77772505, and the target is the middle one.
    if (before.startsWith(QLatin1String("filter typed"))) {
        type(window.folderFilterBox(), QString());
        type(window.accountNumberFilterBox(), QStringLiteral("7777250"));
        // Without this step the filter is still waiting when Refresh is clicked, and that click
        // has to apply it.
        if (before == QLatin1String("filter typed and applied"))
            window.applyFilter(); // what the filter timer does when it fires
    } else if (before == QLatin1String("sorted")) {
        // The folder filter is cleared and applied first, so that there is a full list to sort.
        type(window.folderFilterBox(), QString());
        QTest::mouseClick(refresh, Qt::LeftButton);
        click(QStringLiteral("00001111"));
        // Two clicks on the same header: the second one turns the order round, which the DESC in
        // the check below confirms.
        for (int i = 0; i < 2; ++i) {
            QHeaderView *header = grid->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(AccountListModel::AccountNumberColumn) + 5,
                    header->height() / 2));
        }
        QCOMPARE(window.sortText(), QStringLiteral("DownloaderAccountNumber DESC"));
    } else {
        // Typed but not applied, and the new account comes from another connection, so the one
        // click on Refresh has to bring both into the list.
        type(window.folderFilterBox(), QStringLiteral("FIELD"));
        m_db->openConnection().exec(insert, { QStringLiteral("77772502"), QStringLiteral("FIELD") });
        clicked = QStringLiteral("77772502");
    }
    // One click on Refresh shows what the filter boxes say.
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Refresh must have used up the waiting filter. One that fired later could read the list again
    // between the click on the row and the command.
    QVERIFY(!window.isFilterPending());
    click(clicked);
    const QModelIndexList shown = grid->selectionModel()->selectedRows();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(
        window.model()->index(shown.first().row(), AccountListModel::AccountNumberColumn).data().toString(),
        clicked);

    // The dialogs of the commands tell which account they were opened for.
    if (key == QLatin1String("btnNewAccount")) {
        // The dialog is cancelled as soon as it has told its source account, so no account is
        // created.
        onNextModal<frmNewAccount>([&](frmNewAccount *dialog) {
            opened.append(dialog->sourceAccountNumber());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
    } else if (key == QLatin1String("btnUpgradeAccount")) {
        // The account locked while the dialog is up.
        onNextModal<UpgradeAccount>([&](UpgradeAccount *dialog) {
            // The account is found through its lock: while the dialog is up, the one row in the
            // lock table belongs to the account the command opened.
            opened.append(valueOf(c,
                QStringLiteral("SELECT c.\"DownloaderAccountNumber\" FROM \"tblCustomerLock\" l "
                               "JOIN \"tblCustomer\" c ON c.\"AccountId\" = l.\"AccountId\""))
                              .toString());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
    }
    m_boxes->setHandler([&](const ScriptedMessageBoxService::Request &request) -> std::optional<int> {
        // Only a whole word of exactly eight digits counts. In "Error # 108:  Account 77772504
        // does not have a job scheduled." it takes 77772504 and passes over 108.
        static const QRegularExpression number(QStringLiteral("\\b(\\d{8})\\b"));
        if (const QRegularExpressionMatch match = number.match(request.text); match.hasMatch())
            opened.append(match.captured(1));
        else
            opened.append(request.text);
        // Answering No keeps the delete command from removing the account. The test only asks
        // which account it was about.
        return MessageBoxService::No;
    });
    QTest::mouseClick(window.toolBar()->widgetForAction(commands->action(key)), Qt::LeftButton);
    // The handler refers to locals of this function, while m_boxes lives on until cleanup(), so it
    // is taken out here.
    m_boxes->setHandler({});
    // Checked before first(), which needs a list that isn't empty.
    QVERIFY2(!opened.isEmpty(), "the command did nothing");
    QCOMPARE(opened.first(), clicked);
    QCOMPARE(lockRows(), 0);
}

QTEST_MAIN(tst_AccountManagerCommands)
#include "tst_AccountManagerCommands.moc"
