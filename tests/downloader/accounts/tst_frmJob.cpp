/*
 * Drives the job form with real widgets and mouse or key events, then reads back what reached the
 * database. Around each test, init() and cleanup() build and drop a temporary home, a database
 * with one account and a scripted message box service, and the tests reach these through the
 * members. openForm() gives a loaded form, insertJob() and setPhone() prepare rows behind its
 * back, and a click on OK starts the checks and the save. Afterwards the tests compare the
 * scripted boxes, the dialog result and the rows in tblJob and tblCustomer. Where locks or another
 * writer matter, a second connection plays the other program.
 */
#include "controls/datasource/AccountFixture.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/Customer.h"
#include "downloader/accounts/JobTable.h"
#include "downloader/accounts/TransferModeLists.h"
#include "downloader/accounts/frmJob.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

// The job form: a job made, edited and shown under the account's lock, its
// checks at OK and its save of job and phone number in one transaction.
class tst_frmJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() by name around every test function, and once per data
    // row, so a row cannot see what the one before it saved.
    void init();
    void cleanup();

    // A slot whose name ends in _data is not a test itself: it fills the table from which the slot
    // of the same name is run, once per row.
    void newJobCopiesTheDefaultsAndSavesWithThePhone();
    void stopTimeFromTheDefaults_data();
    void stopTimeFromTheDefaults();
    void everyModeHoldsTheAccountLock_data();
    void everyModeHoldsTheAccountLock();
    void accountInUseIsShownAndNothingOpens();
    void loadRefusals_data();
    void loadRefusals();
    void propertiesAreReadOnlyOnceOpen();
    void editSavesTheListsAsTransferModes();
    void viewNeverSaves();
    void jobDeletedMeanwhileRollsBackWith174();
    void saveAfterAFailedOneSendsEveryChange();
    void ledsOnlyAtRevision16_data();
    void ledsOnlyAtRevision16();
    void downloadKeepsHistoryOut();
    void historyInDownloadListIsMovedAt176();
    void zonesAndModulesApartAsk178_data();
    void zonesAndModulesApartAsk178();
    void nothingToTransferIs177();
    void historyClearingAloneIsSaved();
    void dialOutWithoutPhoneAsks175_data();
    void dialOutWithoutPhoneAsks175();
    void storedBadPhoneDraws160AndIsSaved();
    void phoneCheckedOnLeavingTheBox();
    void phoneCheckedOnTabbingOut_data();
    void phoneCheckedOnTabbingOut();
    void advancedEnablesTheAdvancedPartOnce();

private:
    // Revision 6 is the default because it shows the LED's category, so most counts below start
    // from 17 categories; revision 5 shows 16.
    std::unique_ptr<frmJob> openForm(int mode, int revision = 6);
    // One transferMode is written to all the transfer mode columns of the row, so a test starts
    // with its categories in a single list.
    void insertJob(int loadType, int transferMode, int connectionType = JobTable::DialOut);
    void setPhone(const QString &phone);
    QStringList listItems(frmJob &form, int mode) const { return form.transferLists()->items(mode); }

    // The database is created from the home, so the home is declared first and released last.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    // Key of the test account in tblJob, tblCustomer and the lock checks; set again by init() for
    // each test.
    qint32 m_accountId = 0;
};

namespace
{

// The account number with its leading zeros, in the same eight characters that the window title
// and the lock message are expected to show.
const QString Number = QStringLiteral("00001234");

// Expected when OK finds the job row gone. The text must match the box exactly, line break
// included.
const QString UpdateFailed
    = QStringLiteral("Error # 174:  Error updating the database.\nAll changes will be lost.");

} // namespace

// The requirement macro stands first so that nothing is created before it has been checked. The
// account gets a valid phone number because a new job dials out by default, and without a number
// each click on OK would draw question 175.
void tst_frmJob::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    registerEditor(m_db->connection());
    m_accountId = AccountFixture::create(m_db->connection(), Number);
    setPhone(QStringLiteral("5551234"));
}

// Releases in the reverse order of init(), so the database is gone before the home it was built
// on. The forms are locals of the tests and have been destroyed by now. A reset of an empty
// pointer does nothing, so this also holds when init() stopped early.
void tst_frmJob::cleanup()
{
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

// Sets every property before load(), because the form refuses changes to them once its record set
// is open. The form comes back whether or not load() succeeded, so a caller has to check
// isLoaded() before it relies on the content.
std::unique_ptr<frmJob> tst_frmJob::openForm(int mode, int revision)
{
    auto form = std::make_unique<frmJob>();
    form->setConnection(m_db->connection());
    form->setAccountNumber(Number);
    form->setPanelVersion(revision);
    form->setMode(mode);
    // Shown with show() and not run with exec(), which would block in its own event loop. The test
    // keeps control, clicks the buttons itself and reads result() afterwards.
    if (form->load())
        form->show();
    return form;
}

// Writes a job row with plain SQL, past the form, its checks and the account lock. That lets a
// test prepare a job before the form opens, or put one back while the form is still open.
void tst_frmJob::insertJob(int loadType, int transferMode, int connectionType)
{
    QStringList columns = { QStringLiteral("AccountId"), QStringLiteral("StartTime"),
        QStringLiteral("StopTime"), QStringLiteral("ConnectionType"), QStringLiteral("LoadType"),
        QStringLiteral("AllowEarlyCallin"), QStringLiteral("PermaJobLoadType"),
        QStringLiteral("ClearEventBuffer") };
    // Start and stop come from a single reading of the clock, so the stop time is one day after
    // the start whatever time passes in between.
    const QDateTime now = QDateTime::currentDateTime();
    // The values match the eight column names above by position. Whoever adds a column there must
    // add its value at the same place here.
    QVariantList values = { m_accountId, now, now.addDays(1), connectionType, loadType, 0, 0, 0 };
    // Name and value are appended together, which keeps the two lists equally long however many
    // transfer mode columns JobTable reports.
    for (const QString &column : JobTable::transferModeColumns()) {
        columns.append(column);
        values.append(transferMode);
    }
    // The names are mixed case, so they are quoted, as in the hand-written statements of the other
    // tests.
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(DbConnection::quoteIdentifier(column));
    // The placeholders are counted from the columns: three columns would give "?, ?, ?". The
    // values are bound and do not become part of the SQL text.
    m_db->connection().exec(
        QStringLiteral("INSERT INTO \"tblJob\" (%1) VALUES (%2)")
            .arg(quoted.join(QStringLiteral(", ")),
                QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        values);
}

// The phone number belongs to the customer row and not to the job, which is why saving the form
// touches two tables. Writing it here skips the character check of the phone box, so a test can
// also store a number the form would object to.
void tst_frmJob::setPhone(const QString &phone)
{
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelPhoneNumberLine1\" = ? WHERE \"AccountId\" = ?"),
        { phone, m_accountId });
}

// Follows one new job from the defaults row of panel type 13 through the form into tblJob, with
// the edited phone number going to tblCustomer.
void tst_frmJob::newJobCopiesTheDefaultsAndSavesWithThePhone()
{
    DbConnection &c = m_db->connection();
    // The chosen values differ from plain zeros, so a form that ignored the row would be noticed.
    // Transfer mode 2 is the Don't transfer list, 1 is Download and 0 is Upload: Phones must turn
    // up in the first and LED's in the second.
    c.exec(
        QStringLiteral("UPDATE \"tblJobDefaults\" SET \"ConnectionType\" = 1, \"LoadType\" = 2, "
                       "\"AllowEarlyCallin\" = -1, \"PermaJobLoadType\" = 1, \"ClearEventBuffer\" = -1, "
                       "\"PhoneTransferMode\" = 2, \"ProgramGroupTransferMode\" = 1, \"LEDTransferMode\" = 1 "
                       "WHERE \"PanelType\" = 13"));
    // Another panel type's row is never the template.
    c.exec(QStringLiteral("UPDATE \"tblJobDefaults\" SET \"LoadType\" = 1 WHERE \"PanelType\" <> 13"));
    auto form = openForm(frmJob::NewJob);
    QVERIFY(form->isLoaded());
    QCOMPARE(form->windowTitle(), QStringLiteral("Job for account # 00001234"));
    QCOMPARE(form->loadTypeFrame()->value(), 2);
    QVERIFY(form->clearEventBufferBox()->value());
    QCOMPARE(form->panelPhoneBox()->text(), QStringLiteral("5551234"));
    QVERIFY(listItems(*form, JobTable::DontTransfer).contains(QStringLiteral("Phones")));
    QVERIFY(listItems(*form, JobTable::Download).contains(QStringLiteral("LED's")));
    QVERIFY(form->okButton()->isEnabled());
    // Loading alone must not create the job; the row appears only with OK.
    QCOMPARE(jobRows(c, m_accountId), 0);

    // The lower-case w is deliberate: the number is expected in the table as 9W5551212.
    form->panelPhoneBox()->setText(QStringLiteral("9w5551212"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(jobRows(c, m_accountId), 1);
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("LoadType")).toInt(), 2);
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("ConnectionType")).toInt(), 1);
    // Yes/no columns are compared with zero and not with a fixed number, because true may be
    // stored as -1, as in the defaults above.
    QVERIFY(jobValue(c, m_accountId, QStringLiteral("AllowEarlyCallin")).toInt() != 0);
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("PermaJobLoadType")).toInt(), 1);
    QVERIFY(jobValue(c, m_accountId, QStringLiteral("ClearEventBuffer")).toInt() != 0);
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("PhoneTransferMode")).toInt(), 2);
    // The statement above leaves this mode alone, so 0, Upload, is what the defaults row already
    // held.
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("PanelTransferMode")).toInt(), 0);
    // Never shown, carried over from the defaults.
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("ProgramGroupTransferMode")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral(
                          "SELECT \"PanelPhoneNumberLine1\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                  { m_accountId })
                 .toString(),
        QStringLiteral("9W5551212"));
}

// With units 0 the 5 days are ignored and the job stops an hour after its start. With units 1 the
// days count: 3 days are 3 * 86400 = 259200 seconds, and 0 days make stop and start equal. The
// casts are needed because a value's type must match its column's type exactly.
void tst_frmJob::stopTimeFromTheDefaults_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("days");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("within the hour") << 0 << 5 << qint64(3600);
    QTest::newRow("three days") << 1 << 3 << qint64(3 * 86400);
    QTest::newRow("zero days") << 1 << 0 << qint64(0);
}

void tst_frmJob::stopTimeFromTheDefaults()
{
    QFETCH(int, units);
    QFETCH(int, days);
    QFETCH(qint64, seconds);
    m_db->connection().exec(QStringLiteral("UPDATE \"tblJobDefaults\" SET \"StopTimeUnits\" = ?, "
                                           "\"DaysTilStop\" = ? WHERE \"PanelType\" = 13"),
        { units, days });
    // Taken one second early so that a start time cut to whole seconds still passes: 10:00:00.900
    // cut to 10:00:00 is later than 09:59:59.900.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto form = openForm(frmJob::NewJob);
    QVERIFY(form->isLoaded());
    // Read from the form's record set before any save, so this tests what load() filled in and not
    // what the database returned.
    const QDateTime start = form->jobRecordSet()->value(QStringLiteral("StartTime")).toDateTime();
    const QDateTime stop = form->jobRecordSet()->value(QStringLiteral("StopTime")).toDateTime();
    QVERIFY(start >= before && start <= QDateTime::currentDateTime());
    QCOMPARE(start.secsTo(stop), seconds);
}

// Viewing is listed with the other two because it takes the lock as well, although it cannot save.
void tst_frmJob::everyModeHoldsTheAccountLock_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("new") << int(frmJob::NewJob);
    QTest::newRow("edit") << int(frmJob::EditJob);
    QTest::newRow("view") << int(frmJob::ViewJob);
}

void tst_frmJob::everyModeHoldsTheAccountLock()
{
    QFETCH(int, mode);
    // A new job is refused when one exists, and editing or viewing is refused when none does, so
    // the row is prepared only for the latter two.
    if (mode != frmJob::NewJob)
        insertJob(JobTable::UploadFromPanel, JobTable::Upload);
    // The lock is looked at from a second connection, as another program would see it.
    DbConnection other = m_db->openConnection();
    {
        // The inner block ends the form's life before the last check, which expects its lock row
        // to be gone.
        auto form = openForm(mode);
        QVERIFY(form->isLoaded());
        QCOMPARE(lockRows(other, m_accountId), 1);
        Customer intruder;
        intruder.setConnection(other);
        // The second customer asks for the same account with the lock, and the attempt has to
        // throw error 12 while the form exists.
        QCOMPARE(errorOf([&] { intruder.OpenCustomer(Number, true); }).number, 12);
        QCOMPARE(form->okButton()->isEnabled(), mode != frmJob::ViewJob);
        // Closing the dialog alone keeps the lock until the form goes.
        form->reject();
        QCOMPARE(lockRows(other, m_accountId), 1);
    }
    QCOMPARE(lockRows(other, m_accountId), 0);
}

void tst_frmJob::accountInUseIsShownAndNothingOpens()
{
    insertJob(JobTable::UploadFromPanel, JobTable::Upload);
    DbConnection other = m_db->openConnection();
    Customer holder;
    holder.setConnection(other);
    // The lock belongs to the other connection and is held until the end of the test, because
    // holder lives that long.
    holder.OpenCustomer(Number, true);
    // Viewing is refused like editing: the server may be running the job.
    auto form = std::make_unique<frmJob>();
    form->setConnection(m_db->connection());
    form->setAccountNumber(Number);
    form->setMode(frmJob::ViewJob);
    // load() is not called first, so exec() has to do the loading and return at once when it is
    // refused. A dialog that opened after all would block here, since nothing in the test closes
    // it.
    QCOMPARE(form->exec(), int(QDialog::Rejected));
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    // Only the fixed start is compared, because the text goes on with who holds the account.
    QVERIFY(m_boxes->last().text.startsWith(
        QStringLiteral("Error # 12:  Account # 00001234 is currently in use by:")));
    QCOMPARE(m_boxes->last().style, 48);
    // The one remaining row is the holder's: the refused form neither left a lock of its own nor
    // removed the other one.
    QCOMPARE(lockRows(m_db->connection(), m_accountId), 1);
}

// Each row breaks one condition of loading and names the single message expected for it. The last
// one asks for 00009876, a number init() does not create.
void tst_frmJob::loadRefusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withJob");
    QTest::addColumn<bool>("withoutDefaults");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::newRow("new with a job") << int(frmJob::NewJob) << true << false << Number
                                    << "Error # 172:  A job has already been created for this account.";
    QTest::newRow("edit without") << int(frmJob::EditJob) << false << false << Number
                                  << "Error # 173:  A job does not exist for this account.";
    QTest::newRow("view without") << int(frmJob::ViewJob) << false << false << Number
                                  << "Error # 173:  A job does not exist for this account.";
    QTest::newRow("no defaults") << int(frmJob::NewJob) << false << true << Number
                                 << "Error # 171:  Error accessing job defaults.";
    QTest::newRow("no account") << int(frmJob::NewJob) << false << false << "00009876"
                                << "Error # 7:  Account does not exist.";
}

void tst_frmJob::loadRefusals()
{
    QFETCH(int, mode);
    QFETCH(bool, withJob);
    QFETCH(bool, withoutDefaults);
    QFETCH(QString, account);
    QFETCH(QString, message);
    if (withJob)
        insertJob(JobTable::UploadFromPanel, JobTable::Upload);
    if (withoutDefaults)
        m_db->connection().exec(QStringLiteral("DELETE FROM \"tblJobDefaults\" WHERE \"PanelType\" = 13"));
    // The form is a local that stays alive to the end of the test, so a lock count of zero below
    // shows that the refusal released the account and not the destructor.
    frmJob form;
    form.setConnection(m_db->connection());
    form.setAccountNumber(account);
    form.setMode(mode);
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(m_boxes->texts(), QStringList { message });
    QCOMPARE(m_boxes->last().style, 48);
    // The refused dialog lets the account go at once.
    QCOMPARE(lockRows(m_db->connection(), m_accountId), 0);
    // A refusal must leave the jobs as they were: one if the row prepared it, otherwise none.
    QCOMPARE(jobRows(m_db->connection(), m_accountId), withJob ? 1 : 0);
}

// Builds the form by hand and not through openForm(), since the setters have to be tried both
// before and after load().
void tst_frmJob::propertiesAreReadOnlyOnceOpen()
{
    frmJob form;
    // Before the record set opens every property may change.
    form.setMode(frmJob::EditJob);
    form.setMode(frmJob::NewJob);
    form.setConnection(m_db->connection());
    // Set twice on purpose: before loading the last value wins, so the form opens 00001234 and not
    // 1.
    form.setAccountNumber(QStringLiteral("1"));
    form.setAccountNumber(Number);
    QVERIFY(form.load());
    // load() has opened the record set, so from here each setter has to throw; errorOf() hands
    // back the number and text for comparison.
    const ThrownError number = errorOf([&] { form.setAccountNumber(QStringLiteral("00000001")); });
    QCOMPARE(number.number, 170);
    QCOMPARE(number.text, QStringLiteral("AccountNumber property is read only after recordset is openned."));
    QCOMPARE(errorOf([&] { form.setConnection(m_db->connection()); }).text,
        QStringLiteral("Connection property is read only after recordset is openned."));
    QCOMPARE(errorOf([&] { form.setMode(frmJob::EditJob); }).text,
        QStringLiteral("Mode property is read only after recordset is openned."));
    // A setter that threw must not have changed its value first.
    QCOMPARE(form.accountNumber(), Number);
    QCOMPARE(form.mode(), int(frmJob::NewJob));
}

// Moves categories with the buttons and checks that the list holding a category decides the number
// saved in its column.
void tst_frmJob::editSavesTheListsAsTransferModes()
{
    // The lists and their buttons can be used because the job's load type is user specified; the
    // fixed load types place the categories themselves.
    insertJob(JobTable::UserSpecified, JobTable::Upload);
    auto form = openForm(frmJob::EditJob);
    QVERIFY(form->isLoaded());
    TransferModeLists *lists = form->transferLists();
    QVERIFY(lists->list(JobTable::Upload)->isEnabled());
    QVERIFY(lists->upload2DontButton()->isEnabled());
    QCOMPARE(listItems(*form, JobTable::Upload).size(), 17);
    // Extended selection: two categories at once to Don't transfer, one on to Download.
    for (const QString &name : { QStringLiteral("Phones"), QStringLiteral("Schedule") })
        lists->list(JobTable::Upload)->findItems(name, Qt::MatchExactly).first()->setSelected(true);
    QTest::mouseClick(lists->upload2DontButton(), Qt::LeftButton);
    QCOMPARE(listItems(*form, JobTable::DontTransfer),
        (QStringList { QStringLiteral("Phones"), QStringLiteral("Schedule") }));
    lists->list(JobTable::DontTransfer)
        ->findItems(QStringLiteral("Schedule"), Qt::MatchExactly)
        .first()
        ->setSelected(true);
    // Schedule reaches Download in two moves by way of Don't transfer, so its mode goes from 0
    // over 2 to 1. Phones stays behind at 2, and Sensor, which was not touched, keeps 0.
    QTest::mouseClick(lists->dont2DownloadButton(), Qt::LeftButton);
    form->allowEarlyCallinBox()->setValue(true);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    DbConnection &c = m_db->connection();
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("PhoneTransferMode")).toInt(), 2);
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("ScheduleTransferMode")).toInt(), 1);
    QCOMPARE(jobValue(c, m_accountId, QStringLiteral("SensorTransferMode")).toInt(), 0);
    QVERIFY(jobValue(c, m_accountId, QStringLiteral("AllowEarlyCallin")).toInt() != 0);
}

void tst_frmJob::viewNeverSaves()
{
    insertJob(JobTable::UploadFromPanel, JobTable::Upload);
    auto form = openForm(frmJob::ViewJob);
    QVERIFY(form->isLoaded());
    QVERIFY(!form->okButton()->isEnabled());
    // Editable on screen, but nothing reaches the database.
    form->loadTypeOption(JobTable::DownloadToPanel)->click();
    // 16 of the 17 categories, because the history buffer is kept out of a download.
    QCOMPARE(listItems(*form, JobTable::Download).size(), 16);
    // The form is destroyed before the row is read, so a write during its teardown would be caught
    // too. Both columns must still hold the 0 that insertJob() wrote.
    form.reset();
    QCOMPARE(jobValue(m_db->connection(), m_accountId, QStringLiteral("LoadType")).toInt(), 0);
    QCOMPARE(jobValue(m_db->connection(), m_accountId, QStringLiteral("PanelTransferMode")).toInt(), 0);
}

// The job row vanishes between load and OK. The changed phone number could be saved on its own, so
// its return to the old value proves that both writes share one transaction.
void tst_frmJob::jobDeletedMeanwhileRollsBackWith174()
{
    insertJob(JobTable::UploadFromPanel, JobTable::Upload);
    auto form = openForm(frmJob::EditJob);
    QVERIFY(form->isLoaded());
    form->panelPhoneBox()->setText(QStringLiteral("5550000"));
    // The server deletes expired jobs whatever the locks say.
    DbConnection server = m_db->openConnection();
    server.exec(QStringLiteral("DELETE FROM \"tblJob\" WHERE \"AccountId\" = ?"), { m_accountId });
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList { UpdateFailed });
    QCOMPARE(m_boxes->last().style, 0);
    // The dialog stays open after the failure, so the user's input is not lost with the rollback.
    QVERIFY(form->isVisible());
    // The phone number went back with the job.
    QCOMPARE(server
                 .scalar(QStringLiteral(
                             "SELECT \"PanelPhoneNumberLine1\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                     { m_accountId })
                 .toString(),
        QStringLiteral("5551234"));
    // The failed save must not bring the deleted job back as a new row.
    QCOMPARE(jobRows(server, m_accountId), 0);
    // An open transaction left on the connection would swallow the next save, so the rollback has
    // to have finished it.
    QVERIFY(!m_db->connection().inTransaction());
}

// A rolled back save must not mark its changes as done. If it did, the second click would leave
// out the phone number or the transfer mode and still report success.
void tst_frmJob::saveAfterAFailedOneSendsEveryChange()
{
    insertJob(JobTable::UserSpecified, JobTable::Upload);
    auto form = openForm(frmJob::EditJob);
    QVERIFY(form->isLoaded());
    form->panelPhoneBox()->setText(QStringLiteral("5550000"));
    form->transferLists()->moveItem(QStringLiteral("Phones"), JobTable::Upload, JobTable::DontTransfer);
    DbConnection server = m_db->openConnection();
    server.exec(QStringLiteral("DELETE FROM \"tblJob\" WHERE \"AccountId\" = ?"), { m_accountId });
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList { UpdateFailed });
    // The changes are still pending on screen and in the record sets.
    QCOMPARE(form->panelPhoneBox()->text(), QStringLiteral("5550000"));

    // The job comes back (a permanent job rewritten, say): OK now saves both.
    insertJob(JobTable::UserSpecified, JobTable::Upload);
    // Forgets the first failure, so the empty list below speaks for the second click alone.
    m_boxes->clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(server
                 .scalar(QStringLiteral(
                             "SELECT \"PanelPhoneNumberLine1\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                     { m_accountId })
                 .toString(),
        QStringLiteral("5550000"));
    // The row put back had every mode at Upload, so the 2 can only come from the move made before
    // the failed save.
    QCOMPARE(jobValue(server, m_accountId, QStringLiteral("PhoneTransferMode")).toInt(), 2);
}

// Revision 5 stands for 1.5 and 6 for 1.6. The one category between the two counts is LED's.
void tst_frmJob::ledsOnlyAtRevision16_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("categories");
    QTest::newRow("1.5") << 5 << 16;
    QTest::newRow("1.6") << 6 << 17;
}

void tst_frmJob::ledsOnlyAtRevision16()
{
    QFETCH(int, revision);
    QFETCH(int, categories);
    // Starts the LED mode at 2 so that it can be told from the 0 an upload job writes: revision
    // 1.6 must end at 0, while 1.5 must keep the 2.
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblJobDefaults\" SET \"LEDTransferMode\" = 2 WHERE \"PanelType\" = 13"));
    auto form = openForm(frmJob::NewJob, revision);
    QVERIFY(form->isLoaded());
    // A category sits in one of the three lists, modes 0 to 2, so their sizes add up to the number
    // of categories shown.
    int shown = 0;
    for (int mode = 0; mode < 3; ++mode)
        shown += listItems(*form, mode).size();
    QCOMPARE(shown, categories);
    QCOMPARE(listItems(*form, JobTable::DontTransfer).contains(QStringLiteral("LED's")), revision > 5);
    // An upload job moves every shown category; the hidden LEDs keep the defaults' mode.
    form->loadTypeOption(JobTable::UploadFromPanel)->click();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(jobValue(m_db->connection(), m_accountId, QStringLiteral("LEDTransferMode")).toInt(),
        revision > 5 ? 0 : 2);
}

void tst_frmJob::downloadKeepsHistoryOut()
{
    auto form = openForm(frmJob::NewJob);
    form->loadTypeOption(JobTable::DownloadToPanel)->click();
    // The 17 categories split into this one and the 16 of the Download list, which leaves Upload
    // empty.
    QCOMPARE(listItems(*form, JobTable::DontTransfer), QStringList { QStringLiteral("History Buffer") });
    QCOMPARE(listItems(*form, JobTable::Download).size(), 16);
    QVERIFY(listItems(*form, JobTable::Upload).isEmpty());
    // With a fixed load type the lists only display the result; moving items by hand needs the
    // user specified type.
    QVERIFY(!form->transferLists()->list(JobTable::Download)->isEnabled());
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(jobValue(m_db->connection(), m_accountId, QStringLiteral("HistoryTransferMode")).toInt(), 2);
    QCOMPARE(jobValue(m_db->connection(), m_accountId, QStringLiteral("PanelTransferMode")).toInt(), 1);
}

// The user specified type lets the history buffer be put into Download by hand, which choosing a
// download job avoids. OK then has to correct it.
void tst_frmJob::historyInDownloadListIsMovedAt176()
{
    auto form = openForm(frmJob::NewJob);
    form->loadTypeOption(JobTable::UserSpecified)->click();
    TransferModeLists *lists = form->transferLists();
    lists->list(JobTable::Upload)
        ->findItems(QStringLiteral("History Buffer"), Qt::MatchExactly)
        .first()
        ->setSelected(true);
    QTest::mouseClick(lists->upload2DontButton(), Qt::LeftButton);
    lists->list(JobTable::DontTransfer)
        ->findItems(QStringLiteral("History Buffer"), Qt::MatchExactly)
        .first()
        ->setSelected(true);
    QTest::mouseClick(lists->dont2DownloadButton(), Qt::LeftButton);
    QVERIFY(listItems(*form, JobTable::Download).contains(QStringLiteral("History Buffer")));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    // This box only informs: the save goes on without an answer, and the row read below exists
    // with mode 2 in place of the chosen 1.
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 176:  History buffer can not be downloaded.  "
                                     "History buffer will not be transfered.") });
    QCOMPARE(m_boxes->last().style, 64);
    QCOMPARE(jobValue(m_db->connection(), m_accountId, QStringLiteral("HistoryTransferMode")).toInt(), 2);
    // The list on screen is corrected together with the saved value, so the two agree.
    QCOMPARE(listItems(*form, JobTable::DontTransfer), QStringList { QStringLiteral("History Buffer") });
}

// The answers are the message box results for yes, 6, and no, 7.
void tst_frmJob::zonesAndModulesApartAsk178_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes saves") << 6;
    QTest::newRow("no stays") << 7;
}

void tst_frmJob::zonesAndModulesApartAsk178()
{
    QFETCH(int, answer);
    auto form = openForm(frmJob::NewJob);
    form->loadTypeOption(JobTable::UserSpecified)->click();
    // Only the modules move, so Zones stays in Upload while Accessory Modules is in Don't
    // transfer. Leaving one of the two out already counts as different directions.
    form->transferLists()->moveItem(
        QStringLiteral("Accessory Modules"), JobTable::Upload, JobTable::DontTransfer);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is still being handled.
    m_boxes->queueAnswer(answer);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
        QStringList {
            QStringLiteral("Error # 178:  Zones and Accessory Modules are not being transferred in the "
                           "same direction.\nThis may result in HW zone failures.  To avoid problems "
                           "with HW zones always \nupload or download Zones and Accessory Modules "
                           "together.\nContinue?") });
    QCOMPARE(m_boxes->last().style, 68);
    // Yes saves the job and closes the form; no writes nothing and leaves it open for a change.
    QCOMPARE(jobRows(m_db->connection(), m_accountId), answer == 6 ? 1 : 0);
    QCOMPARE(form->isVisible(), answer != 6);
}

void tst_frmJob::nothingToTransferIs177()
{
    auto form = openForm(frmJob::NewJob);
    form->loadTypeOption(JobTable::UserSpecified)->click();
    TransferModeLists *lists = form->transferLists();
    lists->list(JobTable::Upload)->selectAll();
    QTest::mouseClick(lists->upload2DontButton(), Qt::LeftButton);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 177:  Job does not transfer any data to or from panel.") });
    QCOMPARE(jobRows(m_db->connection(), m_accountId), 0);
    QVERIFY(form->isVisible());
}

// The same empty transfer as for error 177, but with the box for clearing the history ticked. That
// alone is work enough for a job, so it is saved without a message and with the categories at 2.
void tst_frmJob::historyClearingAloneIsSaved()
{
    auto form = openForm(frmJob::NewJob);
    form->loadTypeOption(JobTable::UserSpecified)->click();
    form->transferLists()->list(JobTable::Upload)->selectAll();
    QTest::mouseClick(form->transferLists()->upload2DontButton(), Qt::LeftButton);
    form->clearEventBufferBox()->setValue(true);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    QVERIFY(jobValue(m_db->connection(), m_accountId, QStringLiteral("ClearEventBuffer")).toInt() != 0);
    QCOMPARE(jobValue(m_db->connection(), m_accountId, QStringLiteral("PanelTransferMode")).toInt(), 2);
}

void tst_frmJob::dialOutWithoutPhoneAsks175_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes saves") << 6;
    QTest::newRow("no stays") << 7;
}

void tst_frmJob::dialOutWithoutPhoneAsks175()
{
    QFETCH(int, answer);
    auto form = openForm(frmJob::NewJob);
    // Question 175 depends on dialing out, so the test first makes sure that the defaults give
    // this connection type.
    QCOMPARE(form->connectionTypeFrame()->value(), int(JobTable::DialOut));
    form->panelPhoneBox()->clear();
    m_boxes->queueAnswer(answer);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
        QStringList {
            QStringLiteral("Error # 175:  A panel phone number has not been specified.  Continue?") });
    QCOMPARE(m_boxes->last().style, 68);
    QCOMPARE(jobRows(m_db->connection(), m_accountId), answer == 6 ? 1 : 0);
}

// The hyphen is not an allowed character. OK reports it once but goes on: the job is created and
// the number stays in the table as it was.
void tst_frmJob::storedBadPhoneDraws160AndIsSaved()
{
    // Must come before openForm(), which reads the number into the box.
    setPhone(QStringLiteral("555-1234"));
    auto form = openForm(frmJob::NewJob);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 160:  Only characters in the range of "
                                     "0-9*#A-D,W! are allowed.") });
    QCOMPARE(jobRows(m_db->connection(), m_accountId), 1);
    QCOMPARE(m_db->connection()
                 .scalar(QStringLiteral(
                             "SELECT \"PanelPhoneNumberLine1\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                     { m_accountId })
                 .toString(),
        QStringLiteral("555-1234"));
}

void tst_frmJob::phoneCheckedOnLeavingTheBox()
{
    auto form = openForm(frmJob::NewJob);
    // Focus changes take effect only in an active window, so the test waits for that before it
    // relies on them.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->panelPhoneBox()->setFocus();
    form->panelPhoneBox()->setText(QStringLiteral("12x"));
    // Focus goes to the check box inside the control. Leaving the phone box is what starts the
    // check, and the x in 12x makes it fail.
    form->clearEventBufferBox()->checkBox()->setFocus();
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("Error # 160:")));
    // Polled and not compared at once, because the focus may return only after further events have
    // been processed.
    QTRY_VERIFY(form->panelPhoneBox()->hasFocus());

    m_boxes->clear();
    // Covers the other allowed characters as well: star, comma, w and the letters a to d pass in
    // lower case and are turned into capitals.
    form->panelPhoneBox()->setText(QStringLiteral("*70,9w555abcd"));
    form->clearEventBufferBox()->checkBox()->setFocus();
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(form->panelPhoneBox()->text(), QStringLiteral("*70,9W555ABCD"));
}

// Both directions are needed because different inputs lie before and after the phone box in the
// tab order.
void tst_frmJob::phoneCheckedOnTabbingOut_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab to the lists") << false;
    QTest::newRow("Shift+Tab to the call options") << true;
}

// The keyboard leaves the box as a mouse click on another input does.
void tst_frmJob::phoneCheckedOnTabbingOut()
{
    QFETCH(bool, backwards);
    auto form = openForm(frmJob::NewJob);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // User specified enables the lists, the next inputs after the number.
    form->loadTypeOption(JobTable::UserSpecified)->click();
    QLineEdit *phone = form->panelPhoneBox();
    phone->setFocus();
    QTRY_VERIFY(phone->hasFocus());
    phone->setText(QStringLiteral("12x"));
    // The key is sent to the phone box itself, and the box turns it into the move of focus that
    // starts the check.
    QTest::keyClick(phone, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("Error # 160:")));
    QTRY_VERIFY(phone->hasFocus());

    m_boxes->clear();
    phone->setText(QStringLiteral("9w5551212"));
    // The same key with a valid number must draw no message and leave the capitals in the box.
    QTest::keyClick(phone, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(phone->text(), QStringLiteral("9W5551212"));
}

// The advanced part starts hidden and disabled. One click shows and enables it, and the button
// then disables itself, so the part cannot be hidden again with it.
void tst_frmJob::advancedEnablesTheAdvancedPartOnce()
{
    auto form = openForm(frmJob::NewJob);
    QVERIFY(!form->advancedPart()->isVisible());
    QVERIFY(!form->permaJobTypeFrame()->isEnabled());
    QCOMPARE(form->advancedButton()->text(), QStringLiteral("Advancd"));
    QTest::mouseClick(form->advancedButton(), Qt::LeftButton);
    QVERIFY(form->advancedPart()->isVisible());
    QVERIFY(form->permaJobTypeFrame()->isEnabled());
    QVERIFY(form->startTimeEdit()->isEnabled());
    // The qualified call asks the QWidget base for its state, whatever TFCheckbox itself may
    // declare under that name.
    QVERIFY(form->allowEarlyCallinBox()->QWidget::isEnabled());
    QVERIFY(!form->advancedButton()->isEnabled());
}

// Supplies main() with the application object the widgets need. The moc file is included at the
// end because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_frmJob)
#include "tst_frmJob.moc"
