/*
 * Exercises the account record against a freshly built database, checking row contents, lock rows,
 * error numbers and message texts. A test opens an account through one connection, and often sets
 * a second connection against it as a rival editor, a viewer or a blocker of the whole database.
 * Refusals come back as thrown errors, which errorOf turns into a number and text to compare.
 * Questions to the operator are answered from a queue, so answers must be queued before the call
 * that asks.
 */
#include "controls/datasource/AccountFixture.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/Customer.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDate>
#include <QTest>

// The account record: its lock between two connections, copy and delete.
class tst_Customer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this pair around each test function, and around each row of a data-driven one,
    // so no account, lock or queued answer carries over.
    void init();
    void cleanup();

    void secondEditorIsRefusedWithTheHolder();
    void viewingTakesNoLock();
    // QtTest pairs a slot with its _data twin by name: the twin fills the table, then the slot
    // runs once per row. Renaming one means renaming the other.
    void holderIsNamed_data();
    void holderIsNamed();
    void lockFailureOtherThanInUseKeepsItsOwnText();
    void releaseFreesTheAccount();
    void missingAccountTakesNoLock();
    void propertiesAreWriteOnce();
    void dependentRecordSetRules();

    void copyTakesEveryFieldButTheKey();
    void copyRefusals_data();
    void copyRefusals();

    void deleteRemovesEveryRowOfTheAccount();
    void deleteAsksAndRefusesFactoryDefault_data();
    void deleteAsksAndRefusesFactoryDefault();
    void deleteOfAnAccountInUseDeletesNothing();
    void quietDeleteWaitsOutALockedDatabase();
    void quietDeleteGivesUpAfterSixRetries();
    void operatorDeclinesRetry();

private:
    // The database is built on the home, so the home has to outlive it.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

namespace
{

// init creates this account for every test. The leading zeros matter, since the number is stored
// and compared as text.
const QString Number = QStringLiteral("00001234");

// Errors from OpenCustomer pass straight through to the test. The caller owns the result, so a
// test can end the Customer early with reset() and watch its lock go.
std::unique_ptr<Customer> openAccount(DbConnection connection, const QString &number, bool lock)
{
    auto customer = std::make_unique<Customer>();
    customer->setConnection(connection);
    customer->OpenCustomer(number, lock);
    return customer;
}

// Counts lock rows of all accounts, so a result of 1 also proves that no stray lock was left
// elsewhere.
int lockRows(DbConnection &c)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\"")).toInt();
}

} // namespace

void tst_Customer::init()
{
    // Comes first, so that the requirement is dealt with before anything is built.
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // Registers this connection as an editor before any account is opened, so that a lock it takes
    // can be traced back to a computer and a kind of program.
    registerEditor(m_db->connection());
    AccountFixture::create(m_db->connection(), Number);
}

void tst_Customer::cleanup()
{
    // Takes things down in the reverse order of init: the database has to go before the home it
    // was built on.
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

// The refusal has to come from the database, so the rival uses its own connection while the first
// Customer stays alive and keeps its lock.
void tst_Customer::secondEditorIsRefusedWithTheHolder()
{
    DbConnection first = m_db->connection();
    DbConnection second = m_db->openConnection();
    auto holder = openAccount(first, Number, true);
    QVERIFY(holder->holdsLock());

    Customer other;
    other.setConnection(second);
    const ThrownError error = errorOf([&] { other.OpenCustomer(Number, true); });
    QCOMPARE(error.number, 12);
    QCOMPARE(error.text,
        QStringLiteral("Account # %1 is currently in use by:  %2.").arg(Number, editorHolderText(first)));
    QVERIFY(error.text.contains(QLatin1String("Computer: ")));
    // The final dot belongs to the message, not to the holder text, which itself ends in "editor".
    QVERIFY(error.text.endsWith(QLatin1String(" editor.")));
    // The refused Customer keeps its row but no lock.
    QVERIFY(!other.holdsLock());
    QCOMPARE(other.recordSet()->value(QStringLiteral("DownloaderAccountNumber")).toString(), Number);
    // The one row is the first editor's: the refused attempt neither added a row nor removed the
    // existing one.
    QCOMPARE(lockRows(first), 1);
}

void tst_Customer::viewingTakesNoLock()
{
    auto holder = openAccount(m_db->connection(), Number, true);
    auto viewer1 = openAccount(m_db->openConnection(), Number, false);
    auto viewer2 = openAccount(m_db->openConnection(), Number, false);
    QVERIFY(!viewer1->holdsLock());
    QCOMPARE(lockRows(m_db->connection()), 1);
    // Ending a viewer must leave the lock row alone, because the row belongs to the holder. The
    // count stays at 1 before and after.
    viewer1.reset();
    QCOMPARE(lockRows(m_db->connection()), 1);
}

// The process type picks the last words of the holder text: 1 gives "loading system", 0 gives
// "editor". A lock whose id has no process row reads "Unspecified".
void tst_Customer::holderIsNamed_data()
{
    QTest::addColumn<int>("processType");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("holder");
    QTest::newRow("loading system") << 1 << true << "Computer: KOLVATPC loading system";
    QTest::newRow("editor elsewhere") << 0 << true << "Computer: KOLVATPC editor";
    QTest::newRow("unregistered id") << 0 << false << "Unspecified";
}

void tst_Customer::holderIsNamed()
{
    QFETCH(int, processType);
    QFETCH(bool, registered);
    QFETCH(QString, holder);
    DbConnection &c = m_db->connection();
    // Used as it stands only in the unregistered case, where no process row is inserted for it.
    int id = 31000;
    if (registered) {
        c.exec(
            QStringLiteral("INSERT INTO \"tblProcessId\" (\"ComputerName\", \"ProcessType\") VALUES (?, ?)"),
            { QStringLiteral("KOLVATPC"), processType });
        id = c.scalar(QStringLiteral("SELECT \"id\" FROM \"tblProcessId\" WHERE \"ComputerName\" = ?"),
                  { QStringLiteral("KOLVATPC") })
                 .toInt();
    }
    // The lock row is written by hand, so LockedBy can point at a made-up process with no live
    // Customer behind it. For the first data row the refusal then reads "Account # 00001234 is
    // currently in use by:  Computer: KOLVATPC loading system."
    c.exec(QStringLiteral("INSERT INTO \"tblCustomerLock\" (\"AccountId\", \"LockedBy\") VALUES (?, ?)"),
        { accountIdOf(c, Number), id });

    Customer customer;
    customer.setConnection(c);
    const ThrownError error = errorOf([&] { customer.OpenCustomer(Number, true); });
    QCOMPARE(error.number, 12);
    QCOMPARE(error.text, QStringLiteral("Account # %1 is currently in use by:  %2.").arg(Number, holder));
}

void tst_Customer::lockFailureOtherThanInUseKeepsItsOwnText()
{
    // The account goes away between reading its row and locking it: the
    // refused insert is no "in use" and is reported as the database said.
    Customer customer;
    customer.setConnection(m_db->connection());
    customer.OpenCustomer(Number, false);
    // Deleted through another connection, so the Customer still has the row it read and goes on to
    // lock an account that no longer exists.
    m_db->openConnection().exec(
        QStringLiteral("DELETE FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"), { Number });
    // The flag makes the test fail if LockAccount throws nothing. A plain try block is used
    // because the error class is needed, not just a number and text.
    bool databaseFailure = false;
    try {
        customer.LockAccount();
    } catch (const DbError &error) {
        databaseFailure = true;
        QVERIFY(error.errorClass() != DbErrorClass::Duplicate);
        QVERIFY(!error.text().isEmpty());
        // Converting the database error must keep its text word for word and only put the general
        // DatabaseFailure code on it.
        const KorvelError shown = KorvelError::from(error);
        QCOMPARE(quint32(shown.code()), KorvelError::DatabaseFailure);
        QCOMPARE(shown.text(), error.text());
    } catch (const KorvelError &error) {
        QFAIL(qPrintable(QStringLiteral("raised error %1 %2").arg(error.number()).arg(error.text())));
    }
    QVERIFY(databaseFailure);
    QVERIFY(!customer.holdsLock());
}

void tst_Customer::releaseFreesTheAccount()
{
    auto holder = openAccount(m_db->connection(), Number, true);
    // Frees the lock while the Customer is still alive. The second half of the test gets the same
    // result by destroying the Customer instead.
    holder->release();
    QCOMPARE(lockRows(m_db->connection()), 0);
    auto next = openAccount(m_db->openConnection(), Number, true);
    QVERIFY(next->holdsLock());
    next.reset();
    QCOMPARE(lockRows(m_db->connection()), 0);
}

void tst_Customer::missingAccountTakesNoLock()
{
    Customer customer;
    customer.setConnection(m_db->connection());
    const ThrownError error = errorOf([&] { customer.OpenCustomer(QStringLiteral("00009999"), true); });
    QCOMPARE(error.number, 7);
    QCOMPARE(error.text, QStringLiteral("Account does not exist."));
    // Locking was asked for, yet the failed lookup must leave no lock row behind.
    QCOMPARE(lockRows(m_db->connection()), 0);
}

void tst_Customer::propertiesAreWriteOnce()
{
    Customer customer;
    // An empty number does not count as set, so the real number is still accepted after it. Only
    // the third call raises error 1.
    customer.setAccountNumber(QString());
    customer.setAccountNumber(Number);
    QCOMPARE(errorOf([&] { customer.setAccountNumber(Number); }).number, 1);
    customer.setAccountLocking(false);
    // Error 0 is a real error here: errorOf gives -1 when nothing is thrown, as the successful row
    // of the delete test shows. Setting false uses up the single write just as true would.
    QCOMPARE(errorOf([&] { customer.setAccountLocking(false); }).number, 0);
    customer.setConnection(m_db->connection());
    QCOMPARE(errorOf([&] { customer.setConnection(m_db->connection()); }).number, 4);
    customer.setConnectionString(m_db->udlPath());
    QCOMPARE(errorOf([&] { customer.setConnectionString(m_db->udlPath()); }).number, 3);

    // A Customer given nothing refuses both to open (5) and to hand out a record set (6).
    Customer empty;
    QCOMPARE(errorOf([&] { empty.OpenCustomer(); }).number, 5);
    QCOMPARE(errorOf([&] { empty.recordSet(); }).number, 6);

    // Without a connection the data-link file is used.
    Customer viaFile;
    viaFile.OpenCustomer(Number, false, m_db->udlPath());
    QCOMPARE(viaFile.recordSet()->value(QStringLiteral("DownloaderAccountNumber")).toString(), Number);
    Customer badFile;
    QCOMPARE(errorOf([&] {
        badFile.OpenCustomer(Number, false, m_home->filePath(QStringLiteral("none.udl")));
    }).number,
        14);
}

// Walks through the refusals in turn: 9 while no account is open, 10 for an empty table name, 11
// for a table that cannot be opened.
void tst_Customer::dependentRecordSetRules()
{
    Customer closed;
    closed.setConnection(m_db->connection());
    std::unique_ptr<RecordSet> set;
    QCOMPARE(
        errorOf([&] { closed.CreateCustomerDependentRecordSet(set, QStringLiteral("tblJob")); }).number, 9);

    auto customer = openAccount(m_db->connection(), Number, false);
    QCOMPARE(errorOf([&] { customer->CreateCustomerDependentRecordSet(set, QString()); }).number, 10);
    const ThrownError missing
        = errorOf([&] { customer->CreateCustomerDependentRecordSet(set, QStringLiteral("tblNone")); });
    QCOMPARE(missing.number, 11);
    QCOMPARE(missing.text, QStringLiteral("Error opening tblNone table."));
    // The failed calls must leave the caller's pointer empty, because a filled one would be
    // returned unchanged by the next call.
    QVERIFY(!set);

    // The caller's unique_ptr owns the record set and the returned pointer merely refers to it. To
    // read another table through the same variable, reset it first; otherwise the tblSensor set
    // comes back even when tblAccess is asked for.
    RecordSet *sensors = customer->CreateCustomerDependentRecordSet(set, QStringLiteral("tblSensor"));
    QCOMPARE(sensors->recordCount(), AccountFixture::rowCount(QStringLiteral("tblSensor")));
    // A record set already there is kept as it is.
    QCOMPARE(customer->CreateCustomerDependentRecordSet(set, QStringLiteral("tblAccess")), sensors);
}

void tst_Customer::copyTakesEveryFieldButTheKey()
{
    auto source = openAccount(m_db->connection(), Number, true);
    // The destination needs only a connection: the field values come from the source's record set,
    // the number and folder from the arguments.
    Customer destination;
    destination.setConnection(m_db->connection());
    destination.Copy(*source->recordSet(), QStringLiteral("00005678"), QStringLiteral("SMITH"));

    auto copy = openAccount(m_db->connection(), QStringLiteral("00005678"), false);
    RecordSet *from = source->recordSet();
    RecordSet *to = copy->recordSet();
    QVERIFY(to->value(QStringLiteral("AccountId")) != from->value(QStringLiteral("AccountId")));
    QCOMPARE(to->value(QStringLiteral("Folder")).toString(), QStringLiteral("SMITH"));
    QCOMPARE(to->value(QStringLiteral("InstallationDate")).toDate(), QDate::currentDate());
    // Goes over the fields the record set reports rather than a fixed list, so a column added to
    // the table is checked without touching this test. The four skipped fields are those Copy sets
    // anew, checked above or through opening the copy by its number.
    for (int i = 0; i < from->fieldCount(); ++i) {
        const QString field = from->fieldName(i);
        if (field == QLatin1String("AccountId") || field == QLatin1String("Folder")
            || field == QLatin1String("InstallationDate")
            || field == QLatin1String("DownloaderAccountNumber"))
            continue;
        QVERIFY2(to->value(field) == from->value(field), qPrintable(field));
    }
    // Copy neither opens nor locks the new account.
    QVERIFY(!destination.holdsLock());
    // The remaining lock is the source's own.
    QCOMPARE(lockRows(m_db->connection()), 1);
}

void tst_Customer::copyRefusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("existing number") << Number << 17
                                     << QStringLiteral("Error account # %1 already exists.").arg(Number);
    // An empty number is refused with its own error, 16, apart from the 17 for a number already
    // taken.
    QTest::newRow("empty number") << QString() << 16 << "Zero length account number.";
}

void tst_Customer::copyRefusals()
{
    QFETCH(QString, number);
    QFETCH(int, error);
    QFETCH(QString, text);
    auto source = openAccount(m_db->connection(), Number, false);
    // Counted before the attempt and compared afterwards, so a copy that raised the right error
    // but still left a row would fail.
    const int before
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    Customer destination;
    destination.setConnection(m_db->connection());
    const ThrownError thrown
        = errorOf([&] { destination.Copy(*source->recordSet(), number, QStringLiteral("X")); });
    QCOMPARE(thrown.number, error);
    QCOMPARE(thrown.text, text);
    QCOMPARE(
        m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(), before);
}

void tst_Customer::deleteRemovesEveryRowOfTheAccount()
{
    DbConnection &c = m_db->connection();
    const qint32 id = accountIdOf(c, Number);
    // A second account in the same tables shows that the delete is limited to one AccountId.
    const qint32 other = AccountFixture::create(c, QStringLiteral("00000777"));
    // Gives only the deleted account a job row, which is why the check on the other account at the
    // end leaves tblJob out.
    c.exec(QStringLiteral(
               "INSERT INTO \"tblJob\" (\"AccountId\", \"ConnectionType\", \"LoadType\") VALUES (?, 1, 0)"),
        { id });

    // The list comes from the catalog's deletedWithAccount flag. A table newly flagged there is
    // checked here too, and needs a row for the account or the next loop fails.
    QStringList tables;
    for (const TableDef &table : TableCatalog::tables()) {
        if (table.deletedWithAccount)
            tables.append(table.name);
    }
    // Without this check an empty table would pass the zero count after the delete and prove
    // nothing. The lock table is left out because the account has not been opened yet.
    for (const QString &table : std::as_const(tables)) {
        if (table != QLatin1String("tblCustomerLock"))
            QVERIFY2(countRows(c, table, id) > 0, qPrintable(table));
    }

    auto customer = openAccount(c, Number, true);
    m_boxes->queueAnswer(MessageBoxService::Yes);
    customer->Delete(false);
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Ok to delete account # %1").arg(Number) });
    QCOMPARE(m_boxes->last().style, int(MessageBoxService::YesNo) | int(MessageBoxService::Question));

    QCOMPARE(countRows(c, QStringLiteral("tblCustomer"), id), 0);
    for (const QString &table : std::as_const(tables))
        QVERIFY2(countRows(c, table, id) == 0, qPrintable(table));
    // The Customer must know that its lock went with the account, and not go on claiming it.
    QVERIFY(!customer->holdsLock());
    customer.reset();
    // The other account keeps everything.
    for (const QString &table : std::as_const(tables)) {
        if (table != QLatin1String("tblCustomerLock") && table != QLatin1String("tblJob"))
            QVERIFY2(countRows(c, table, other) > 0, qPrintable(table));
    }
}

// An error of -1 means nothing was thrown. Answering No is therefore no error: Delete returns
// normally and the account stays.
void tst_Customer::deleteAsksAndRefusesFactoryDefault_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("answer no") << "Dealer" << int(MessageBoxService::No) << -1 << false;
    QTest::newRow("factory default") << "Factory Default" << int(MessageBoxService::Yes) << 15 << false;
    // The rule compares exactly here.
    QTest::newRow("other letter case") << "FACTORY DEFAULT" << int(MessageBoxService::Yes) << -1 << true;
}

void tst_Customer::deleteAsksAndRefusesFactoryDefault()
{
    QFETCH(QString, folder);
    QFETCH(int, answer);
    QFETCH(int, error);
    QFETCH(bool, deleted);
    DbConnection &c = m_db->connection();
    // The folder is changed before the account is opened, so the row the Customer reads already
    // carries it.
    c.exec(QStringLiteral("UPDATE \"tblCustomer\" SET \"Folder\" = ? WHERE \"DownloaderAccountNumber\" = ?"),
        { folder, Number });
    auto customer = openAccount(c, Number, true);
    m_boxes->queueAnswer(answer);
    const ThrownError thrown = errorOf([&] { customer->Delete(false); });
    QCOMPARE(thrown.number, error);
    if (error == 15) {
        QCOMPARE(thrown.text,
            QStringLiteral("Deleting of an account in the Factory Default folder isn't allowed."));
        // The folder rule is applied before the question, so the queued Yes goes unused and no box
        // appears.
        QVERIFY(m_boxes->texts().isEmpty());
    }
    // accountIdOf gives 0 when the account has no row, so the comparison is true exactly when the
    // account is gone, and that must match the expected column.
    QCOMPARE(accountIdOf(c, Number) == 0, deleted);
    customer.reset();
    // The lock must be gone in every case, whether the account was deleted or the Customer merely
    // ended.
    QCOMPARE(lockRows(c), 0);
}

void tst_Customer::deleteOfAnAccountInUseDeletesNothing()
{
    auto holder = openAccount(m_db->connection(), Number, true);
    Customer other;
    other.setConnection(m_db->openConnection());
    // Opened without a lock, which succeeds beside the holder. The in-use error 12 then has to
    // come from Delete itself, even in quiet mode.
    other.OpenCustomer(Number, false);
    QCOMPARE(errorOf([&] { other.Delete(true); }).number, 12);
    QVERIFY(accountIdOf(m_db->connection(), Number) > 0);
}

void tst_Customer::quietDeleteWaitsOutALockedDatabase()
{
    DbConnection &c = m_db->connection();
    const qint32 id = accountIdOf(c, Number);
    auto customer = openAccount(c, Number, true);
    // Blocks the database only after the account is open and locked, since taking the lock has to
    // write a row.
    DatabaseBlocker blocker(m_db->openConnection());
    QList<int> waits;
    // Stands in for the real pause, so the test does not sleep. Releasing the blocker inside it
    // means the first try fails and the one after the wait succeeds, hence exactly one wait, of 10
    // seconds.
    customer->setWaiter([&](int seconds) {
        waits.append(seconds);
        blocker.release();
    });
    customer->Delete(true);
    QCOMPARE(waits, QList<int> { 10 });
    QCOMPARE(countRows(c, QStringLiteral("tblCustomer"), id), 0);
    QCOMPARE(countRows(c, QStringLiteral("tblSensor"), id), 0);
}

void tst_Customer::quietDeleteGivesUpAfterSixRetries()
{
    DbConnection &c = m_db->connection();
    auto customer = openAccount(c, Number, true);
    DatabaseBlocker blocker(m_db->openConnection());
    int waits = 0;
    // Only counts and never releases the blocker, so each retry fails too and Delete ends with
    // error 19 after the sixth wait.
    customer->setWaiter([&](int) { ++waits; });
    const ThrownError thrown = errorOf([&] { customer->Delete(true); });
    QCOMPARE(thrown.number, 19);
    QCOMPARE(thrown.text, QStringLiteral("Database is locked by another user."));
    QCOMPARE(waits, 6);
    // Has to come before the Customer ends, because removing its lock row writes to the database.
    blocker.release();
    // The Customer keeps its row and its lock; its end frees the account.
    QCOMPARE(customer->recordSet()->value(QStringLiteral("DownloaderAccountNumber")).toString(), Number);
    QVERIFY(customer->holdsLock());
    customer.reset();
    QVERIFY(accountIdOf(c, Number) > 0);
    QCOMPARE(lockRows(c), 0);
}

void tst_Customer::operatorDeclinesRetry()
{
    DbConnection &c = m_db->connection();
    auto customer = openAccount(c, Number, true);
    DatabaseBlocker blocker(m_db->openConnection());
    // The answers are used in order: the first lets the delete start, the second follows the first
    // blocked try, the third follows the blocked retry and ends in error 19. That makes three
    // boxes, with index 1 the first retry question.
    m_boxes->queueAnswer(MessageBoxService::Yes); // Ok to delete
    m_boxes->queueAnswer(MessageBoxService::Yes); // retry once
    m_boxes->queueAnswer(MessageBoxService::No); // then give up
    QCOMPARE(errorOf([&] { customer->Delete(false); }).number, 19);
    const QStringList texts = m_boxes->texts();
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts.at(1),
        QStringLiteral("Database is locked by another user.\nDo you want to retry deleting the account?"));
    QCOMPARE(m_boxes->messageBoxes().at(1).style,
        int(MessageBoxService::YesNo) | int(MessageBoxService::Exclamation));
    blocker.release();
    QVERIFY(accountIdOf(c, Number) > 0);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the class, for the slots to be found and the test to link.
QTEST_MAIN(tst_Customer)
#include "tst_Customer.moc"
