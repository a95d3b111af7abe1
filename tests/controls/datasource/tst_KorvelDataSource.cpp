/*
 * Opens KorvelDataSource on a database filled by AccountFixture and checks what it serves. init()
 * gives each test a message box service and a database with two accounts, and open() returns a
 * source already open on the account asked for. The source opens by itself on the write that
 * completes account number and connection; Customer and System are held from then on, while a
 * group such as Sensor waits for its first request. Tests that change the database set m_dirty, so
 * the next init() replaces it; the others share one.
 */
#include "AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "support/ThrownError.h"

#include <QSqlRecord>
#include <QtTest>

// Opening an account's data groups: configuration, selections, sorts,
// checks, data members and the partition selector.
class tst_KorvelDataSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these slots in the order declared and calls the one with the _data suffix first
    // for the rows of its test; init() and cleanup() run around each row, not just each test.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensOnTheWriteThatCompletesTheConfiguration_data();
    void opensOnTheWriteThatCompletesTheConfiguration();
    void blankAccountNumberOpensNothing();
    void configurationIsReadOnlyOnceOpened_data();
    void configurationIsReadOnlyOnceOpened();
    void validateWriteNeverOpens();
    void opensItsOwnConnectionFromAConnectionString_data();
    void opensItsOwnConnectionFromAConnectionString();
    void everyGroupHoldsTheAccountsRowsInItsOrder_data();
    void everyGroupHoldsTheAccountsRowsInItsOrder();
    void aGroupIsTheSameRecordSetEveryTime();
    void accountIdIsTheCustomerRows();
    void openingFailures_data();
    void openingFailures();
    void failedOpeningCanBeCorrected();
    void partitionCheck();
    void selectionFailureShowsTheErrorBox_data();
    void selectionFailureShowsTheErrorBox();
    void groupBeforeOpeningFails();
    void dataMembers_data();
    void dataMembers();
    void selectPartition();
    void createdByProgId();

private:
    std::unique_ptr<KorvelDataSource> open(const QString &number, bool validate = false);

    std::unique_ptr<ScriptedMessageBoxService> m_boxes; // no box may wait for an answer
    // Declared before m_db, which is built on it, so that it is destroyed after it.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    // AccountId of the account Number in the current database; renewed whenever the database is.
    qint32 m_accountId = 0;
    // Set as a test's first statement, so that a test that fails halfway still gets the database
    // replaced.
    bool m_dirty = false;
};

namespace
{

// Kept as text: the leading zeros are part of the account number.
const QString Number = QStringLiteral("00001234");

// Numeric sort keys of the current row.
QList<int> keyOf(const RecordSet &rs, const QStringList &columns)
{
    // The values keep the order of columns, which makes the first column the most significant when
    // two keys are compared; without columns all keys are empty and equal.
    QList<int> key;
    for (const QString &column : columns)
        key.append(rs.value(column).toInt());
    return key;
}

} // namespace

void tst_KorvelDataSource::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_KorvelDataSource::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // Making a database is slow on a server: tests that only read share one,
    // tests that change the database ask for a fresh one after them.
    if (m_db && !m_dirty)
        return;
    // The old database goes first, while the home it was made in still exists.
    m_db.reset();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    AccountFixture::create(m_db->connection(), QStringLiteral("00000077")); // another account, never seen
    m_accountId = AccountFixture::create(m_db->connection(), Number);
    m_dirty = false;
}

// Fails a test during which an unexpected box appeared. A failed QCOMPARE returns at once, so the
// texts are copied and the service released before the comparison.
void tst_KorvelDataSource::cleanup()
{
    const QStringList boxes = m_boxes->texts();
    m_boxes.reset();
    QCOMPARE(boxes, QStringList());
}

void tst_KorvelDataSource::cleanupTestCase()
{
    m_db.reset();
    m_home.reset();
}

// Writes the connection last, as that write completes the configuration and opens the source;
// validate has to be set before it because it is read-only afterwards. An opening that fails
// throws from here.
std::unique_ptr<KorvelDataSource> tst_KorvelDataSource::open(const QString &number, bool validate)
{
    auto ds = std::make_unique<KorvelDataSource>();
    ds->setValidate(validate);
    ds->setAccountNumber(number);
    ds->setConnection(m_db->connection());
    return ds;
}

void tst_KorvelDataSource::opensOnTheWriteThatCompletesTheConfiguration_data()
{
    QTest::addColumn<bool>("numberFirst");
    QTest::newRow("account number first") << true;
    QTest::newRow("connection first") << false;
}

void tst_KorvelDataSource::opensOnTheWriteThatCompletesTheConfiguration()
{
    QFETCH(bool, numberFirst);
    KorvelDataSource ds;
    // The row that writes the number first wraps it in blanks, so it also covers trimming.
    if (numberFirst)
        ds.setAccountNumber(QStringLiteral("  ") + Number + QStringLiteral(" "));
    else
        ds.setConnection(m_db->connection());
    QVERIFY(!ds.isOpened());
    QVERIFY(!ds.heldGroup(DataSourceGroup::Customer));
    if (numberFirst)
        ds.setConnection(m_db->connection());
    else
        ds.setAccountNumber(Number);
    QVERIFY(ds.isOpened());
    QCOMPARE(ds.accountNumber(), Number); // trimmed
    QVERIFY(ds.heldGroup(DataSourceGroup::Customer));
    QVERIFY(ds.heldGroup(DataSourceGroup::System));
    QVERIFY(!ds.heldGroup(DataSourceGroup::Sensor)); // the others wait for their first request
}

// Blanks are trimmed to nothing, and an empty number counts as not set, so the connection alone
// does not complete the configuration.
void tst_KorvelDataSource::blankAccountNumberOpensNothing()
{
    KorvelDataSource ds;
    ds.setAccountNumber(QStringLiteral("   "));
    QCOMPARE(ds.accountNumber(), QString());
    ds.setConnection(m_db->connection());
    QVERIFY(!ds.isOpened());
    ds.setAccountNumber(Number); // still writable
    QVERIFY(ds.isOpened());
}

// Each text is compared letter for letter with the thrown one, so spelling and capitals, which
// differ between the rows, belong to the expected result.
void tst_KorvelDataSource::configurationIsReadOnlyOnceOpened_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::newRow("AccountNumber") << "AccountNumber"
                                   << "AccountNumber property is read only after recordsets are openned.";
    QTest::newRow("Connection") << "Connection"
                                << "Connection Property is read only after recordsets are openned.";
    QTest::newRow("ConnectionString")
        << "ConnectionString"
        << "ConnectionString Property is read only after recordsets are openned.";
    QTest::newRow("Validate, same value") << "Validate"
                                          << "Validate Property is read only after recordsets are openned.";
}

// Writes one property of an open source, then checks that the write was refused with the right
// text and that account number and connection kept their values.
void tst_KorvelDataSource::configurationIsReadOnlyOnceOpened()
{
    QFETCH(QString, property);
    QFETCH(QString, text);
    // open() has already set Validate to false, so the last branch below writes the same value and
    // must still be refused.
    auto ds = open(Number);
    // A second connection, so that a write that got through would show up as a changed connection
    // name.
    const DbConnection other = m_db->openConnection();
    const ThrownError error = errorOf([&] {
        if (property == QLatin1String("AccountNumber"))
            ds->setAccountNumber(QStringLiteral("00000077"));
        else if (property == QLatin1String("Connection"))
            ds->setConnection(other);
        else if (property == QLatin1String("ConnectionString"))
            ds->setConnectionString(m_db->info().toConnectionString());
        else
            ds->setValidate(false);
    });
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsErrorPropertyReadOnly));
    QCOMPARE(error.text, text);
    QCOMPARE(ds->accountNumber(), Number);
    QCOMPARE(ds->connectionString(), QString());
    QCOMPARE(ds->connection().database().connectionName(), m_db->connection().database().connectionName());
}

// Validate is no part of what completes the configuration: written after the connection, it leaves
// the source closed until the account number arrives, and its value is kept.
void tst_KorvelDataSource::validateWriteNeverOpens()
{
    KorvelDataSource ds;
    ds.setConnection(m_db->connection());
    ds.setValidate(true);
    QVERIFY(!ds.isOpened());
    ds.setAccountNumber(Number);
    QVERIFY(ds.isOpened());
    QVERIFY(ds.validate());
}

void tst_KorvelDataSource::opensItsOwnConnectionFromAConnectionString_data()
{
    QTest::addColumn<bool>("viaDataLinkFile");
    QTest::newRow("data-link file") << true;
    QTest::newRow("connection string") << false;
}

// Given a connection string instead of a connection, the source opens one of its own: the
// connection name differs from the test's, while the equal AccountId shows that it finds the same
// account.
void tst_KorvelDataSource::opensItsOwnConnectionFromAConnectionString()
{
    QFETCH(bool, viaDataLinkFile);
    KorvelDataSource ds;
    ds.setAccountNumber(Number);
    ds.setConnectionString(
        viaDataLinkFile ? QStringLiteral("File Name=panels.udl") : m_db->info().toConnectionString());
    QVERIFY(ds.isOpened());
    QVERIFY(ds.connection().isOpen());
    QVERIFY(ds.connection().database().connectionName() != m_db->connection().database().connectionName());
    QCOMPARE(ds.accountId().toInt(), m_accountId);
}

// One row per group: its order, its size, the table behind it and, where it shows only part of
// that table, its number of fields or the values it is limited to. tblPhone, for example, is split
// into Phone with types 0 and 1 (4 + 2 = 6 rows) and PhonePager with type 2 (16 rows).
void tst_KorvelDataSource::everyGroupHoldsTheAccountsRowsInItsOrder_data()
{
    const AccountFixture::Limits l = AccountFixture::typical();
    const auto rows = [](const char *table) { return AccountFixture::rowCount(QString::fromLatin1(table)); };
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("sortColumns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("fields"); // -1: every column of the table
    QTest::addColumn<QString>("selectColumn");
    QTest::addColumn<QList<int>>("selectValues");

    // Stands for no restriction and goes together with an empty selectColumn.
    const QList<int> any;
    QTest::newRow("AccessCode") << int(DataSourceGroup::AccessCode) << QStringList { "Id" }
                                << rows("tblAccess") << "tblAccess" << -1 << QString() << any;
    QTest::newRow("Action") << int(DataSourceGroup::Action)
                            << QStringList { "PartitionNumber", "ObjectType", "ObjectNumber" }
                            << rows("tblAction") << "tblAction" << -1 << QString() << any;
    QTest::newRow("Buddy") << int(DataSourceGroup::Buddy) << QStringList { "SensorNumber" }
                           << rows("tblBuddy") << "tblBuddy" << -1 << QString() << any;
    QTest::newRow("LED") << int(DataSourceGroup::LED) << QStringList { "LEDindex" } << rows("tblLED")
                         << "tblLED" << -1 << QString() << any;
    // Takes only FamilyType 2 of tblAccessoryModules and 13 fields; Docketts below takes
    // FamilyType 1 and 4 fields.
    QTest::newRow("BusModules") << int(DataSourceGroup::BusModules)
                                << QStringList { "UnitNumber", "BusNumber" } << l.busModules
                                << "tblAccessoryModules" << 13 << "FamilyType" << QList<int> { 2 };
    QTest::newRow("BusModuleText") << int(DataSourceGroup::BusModuleText) << QStringList { "Index" }
                                   << rows("tblBusModuleText") << "tblBusModuleText" << -1 << QString()
                                   << any;
    QTest::newRow("Customer") << int(DataSourceGroup::Customer) << QStringList() << 1 << "tblCustomer" << -1
                              << QString() << any;
    QTest::newRow("EventAlarmPriorityMask")
        << int(DataSourceGroup::EventAlarmPriorityMask) << QStringList { "PartitionNumber", "SpecificType" }
        << rows("tblEventAlarmPriority") << "tblEventAlarmPriority" << -1 << QString() << any;
    QTest::newRow("EventReportingMask")
        << int(DataSourceGroup::EventReportingMask)
        << QStringList { "PartitionNumber", "GeneralType", "SpecificType" } << rows("tblEventReportingMask")
        << "tblEventReportingMask" << -1 << QString() << any;
    QTest::newRow("FixedOutputs") << int(DataSourceGroup::FixedOutputs)
                                  << QStringList { "PartitionNumber", "OutputType" }
                                  << rows("tblFixedOutputs") << "tblFixedOutputs" << -1 << QString() << any;
    QTest::newRow("HistoryBuffer") << int(DataSourceGroup::HistoryBuffer) << QStringList { "EventNumber" }
                                   << rows("tblHistoryBuffer") << "tblHistoryBuffer" << -1 << QString()
                                   << any;
    QTest::newRow("Holiday") << int(DataSourceGroup::Holiday)
                             << QStringList { "PartitionNumber", "ListNumber", "HolidayNumber" }
                             << rows("tblHoliday") << "tblHoliday" << -1 << QString() << any;
    QTest::newRow("MenuOutputControl")
        << int(DataSourceGroup::MenuOutputControl) << QStringList { "PartitionNumber", "OutputNumber" }
        << rows("tblMenuOutputControl") << "tblMenuOutputControl" << -1 << QString() << any;
    // Sorted by condition alone: with two statements the numbers run 1, 1, 2, 2 and so on.
    QTest::newRow("OutputCondition") << int(DataSourceGroup::OutputCondition)
                                     << QStringList { "ConditionNumber" } << rows("tblOutputConditions")
                                     << "tblOutputConditions" << -1 << QString() << any;
    QTest::newRow("OutputStatement") << int(DataSourceGroup::OutputStatement)
                                     << QStringList { "OutputStatementNumber" } << rows("tblOutputStatement")
                                     << "tblOutputStatement" << -1 << QString() << any;
    QTest::newRow("Partition") << int(DataSourceGroup::Partition) << QStringList { "PartitionNumber" }
                               << l.partitions << "tblPartition" << -1 << QString() << any;
    QTest::newRow("Phone") << int(DataSourceGroup::Phone) << QStringList { "Type", "ID" } << 6 << "tblPhone"
                           << 9 << "Type" << QList<int> { 0, 1 };
    QTest::newRow("PhonePager") << int(DataSourceGroup::PhonePager) << QStringList { "ID" } << 16
                                << "tblPhone" << -1 << "Type" << QList<int> { 2 };
    QTest::newRow("ProgrammableAuthorityLevel")
        << int(DataSourceGroup::ProgrammableAuthorityLevel)
        << QStringList { "PartitionNumber", "AuthorityLevel" } << rows("tblAuthorityLevels")
        << "tblAuthorityLevels" << -1 << QString() << any;
    // No sort columns, so the order of this group is not checked.
    QTest::newRow("ProgrammableGroup")
        << int(DataSourceGroup::ProgrammableGroup) << QStringList() << rows("tblProgrammableGroup")
        << "tblProgrammableGroup" << -1 << QString() << any;
    QTest::newRow("Schedule") << int(DataSourceGroup::Schedule)
                              << QStringList { "PartitionNumber", "ScheduleNumber" } << rows("tblSchedule")
                              << "tblSchedule" << -1 << QString() << any;
    QTest::newRow("Sensor") << int(DataSourceGroup::Sensor) << QStringList { "SensorNumber" }
                            << rows("tblSensor") << "tblSensor" << -1 << QString() << any;
    QTest::newRow("Docketts") << int(DataSourceGroup::Docketts) << QStringList { "UnitNumber" } << l.docketts
                              << "tblAccessoryModules" << 4 << "FamilyType" << QList<int> { 1 };
    QTest::newRow("System") << int(DataSourceGroup::System) << QStringList() << 1 << "tblSystem" << -1
                            << QString() << any;
}

void tst_KorvelDataSource::everyGroupHoldsTheAccountsRowsInItsOrder()
{
    QFETCH(int, id);
    QFETCH(QStringList, sortColumns);
    QFETCH(int, rows);
    QFETCH(QString, table);
    QFETCH(int, fields);
    QFETCH(QString, selectColumn);
    QFETCH(QList<int>, selectValues);

    auto ds = open(Number);
    RecordSet *rs = ds->group(DataSourceGroup::Id(id));
    QVERIFY(rs);
    // Without rows the loop below would check nothing and pass.
    QVERIFY(rows > 0);
    QCOMPARE(rs->recordCount(), rows);
    // WHERE 1 = 0 returns no rows but still describes the columns, so the expected number follows
    // the schema.
    const int tableColumns = int(m_db->connection()
                                     .exec(QStringLiteral("SELECT * FROM \"%1\" WHERE 1 = 0").arg(table))
                                     .record()
                                     .count());
    QCOMPARE(rs->fieldCount(), fields < 0 ? tableColumns : fields);

    // Starts empty, and an empty list sorts before any other, so the first row passes.
    QList<int> previous;
    for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) {
        // The database also holds the rows of account 00000077, so a selection that ignored the
        // account would fail here.
        QCOMPARE(rs->value(QStringLiteral("AccountId")).toInt(), m_accountId);
        if (!selectColumn.isEmpty())
            QVERIFY(selectValues.contains(rs->value(selectColumn).toInt()));
        const QList<int> key = keyOf(*rs, sortColumns);
        // Lists compare from the front, so {1, 40} comes before {2, 1}; <= rather than < lets
        // neighbours with equal keys through.
        QVERIFY2(previous <= key,
            qPrintable(QStringLiteral("rows out of order at %1").arg(rs->absolutePosition())));
        previous = key;
    }
}

// The cursor is moved between two requests: the same pointer and a position above 0 show that the
// second request neither replaces nor rewinds the group. Phone and PhonePager stay separate
// although both read tblPhone.
void tst_KorvelDataSource::aGroupIsTheSameRecordSetEveryTime()
{
    auto ds = open(Number);
    RecordSet *sensors = ds->Sensor();
    sensors->moveLast();
    QCOMPARE(ds->Sensor(), sensors);
    QVERIFY(ds->Sensor()->absolutePosition() > 0); // with its cursor
    QCOMPARE(ds->Phone(), ds->Phone());
    QVERIFY(ds->Phone() != ds->PhonePager());
}

void tst_KorvelDataSource::accountIdIsTheCustomerRows()
{
    auto ds = open(Number);
    QCOMPARE(ds->accountId().toInt(), m_accountId);
    QCOMPARE(ds->property("AccountId").toInt(), m_accountId);
}

// cause is the number of the inner error that the opening error wraps. A missing customer row is
// reported as a bad table format (52) when validating, and otherwise as an AccountId that is not
// positive (25).
void tst_KorvelDataSource::openingFailures_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<bool>("deleteSystem");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("causeText");
    QTest::newRow("no customer row, validating")
        << "00000999" << true << false << 52 << "Invalid customer table format.";
    QTest::newRow("no customer row") << "00000999" << false << false << 25 << "Invalid AccountId(<=0).";
    QTest::newRow("no system row, validating")
        << Number << true << true << 53 << "Invalid system table format.";
}

// The failure comes out of the write that completes the configuration, here the connection, as one
// general error that carries the code and text of its cause. Afterwards the source is closed and
// holds nothing, not even the two groups that belong to opening.
void tst_KorvelDataSource::openingFailures()
{
    m_dirty = true;
    QFETCH(QString, number);
    QFETCH(bool, validate);
    QFETCH(bool, deleteSystem);
    QFETCH(int, cause);
    QFETCH(QString, causeText);
    if (deleteSystem)
        m_db->connection().exec(
            QStringLiteral("DELETE FROM \"tblSystem\" WHERE \"AccountId\" = ?"), { m_accountId });
    KorvelDataSource ds;
    ds.setValidate(validate);
    ds.setAccountNumber(number);
    const ThrownError error = errorOf([&] { ds.setConnection(m_db->connection()); });
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsErrorDataBase));
    QCOMPARE(error.text,
        QStringLiteral("General database error:  ") + QString::number(KorvelError::codeOf(cause))
            + QLatin1Char('-') + causeText);
    QVERIFY(!ds.isOpened());
    QVERIFY(!ds.heldGroup(DataSourceGroup::Customer));
    QVERIFY(!ds.heldGroup(DataSourceGroup::System));
}

// After a failed opening the configuration stays writable and the connection is kept, so writing a
// valid account number alone is enough to open.
void tst_KorvelDataSource::failedOpeningCanBeCorrected()
{
    m_dirty = true;
    KorvelDataSource ds;
    ds.setAccountNumber(QStringLiteral("00000999"));
    QCOMPARE(errorOf([&] { ds.setConnection(m_db->connection()); }).number, 50);
    ds.setAccountNumber(Number);
    QVERIFY(ds.isOpened());
    QCOMPARE(ds.accountId().toInt(), m_accountId);
    QCOMPARE(ds.Sensor()->value(QStringLiteral("AccountId")).toInt(), m_accountId);

    // A system row missing without validation is served as it is.
    m_db->connection().exec(
        QStringLiteral("DELETE FROM \"tblSystem\" WHERE \"AccountId\" = ?"), { m_accountId });
    // A new source, since ds has held its System group since opening.
    auto unchecked = open(Number);
    QCOMPARE(unchecked->System()->recordCount(), 0);
}

// Deleting partition 2 leaves one row while PartitionCount still says 2, which a validating source
// refuses.
void tst_KorvelDataSource::partitionCheck()
{
    m_dirty = true;
    m_db->connection().exec(
        QStringLiteral("DELETE FROM \"tblPartition\" WHERE \"AccountId\" = ? AND \"PartitionNumber\" = 2"),
        { m_accountId });
    auto checked = open(Number, true);
    for (int attempt = 0; attempt < 2; ++attempt) { // not held: checked again
        const ThrownError error = errorOf([&] { checked->Partition(); });
        QCOMPARE(error.code, qint32(KorvelDataSource::kdsErrorInvalidPartition));
        QCOMPARE(error.text, QStringLiteral("Invalid partition table format."));
        QVERIFY(!checked->heldGroup(DataSourceGroup::Partition));
    }
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblSystem\" SET \"PartitionCount\" = 1 WHERE \"AccountId\" = ?"),
        { m_accountId });
    // The open source already holds System, so the count is changed there as well as in the table.
    // One row then matches a count of 1, and the source that refused twice serves the group.
    checked->System()->setValue(QStringLiteral("PartitionCount"), 1);
    QCOMPARE(checked->Partition()->recordCount(), 1);

    auto unchecked = open(Number);
    QCOMPARE(unchecked->Partition()->recordCount(), 1);
}

// The expected texts are literal: the box names tblAccessoryModule, without the final s of the
// table.
void tst_KorvelDataSource::selectionFailureShowsTheErrorBox_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("box");
    QTest::newRow("Phone") << int(DataSourceGroup::Phone) << "tblPhone"
                           << "Error # 58:  Error accessing tblPhone.";
    QTest::newRow("PhonePager") << int(DataSourceGroup::PhonePager) << "tblPhone"
                                << "Error # 58:  Error accessing tblPhone.";
    QTest::newRow("BusModules") << int(DataSourceGroup::BusModules) << "tblAccessoryModules"
                                << "Error # 60:  Error accessing tblAccessoryModule.";
    QTest::newRow("Docketts") << int(DataSourceGroup::Docketts) << "tblAccessoryModules"
                              << "Error # 60:  Error accessing tblAccessoryModule.";
}

// A selection that fails shows a box and returns null instead of throwing. The table is dropped
// only after opening, which does not need it, and since the failure is not remembered, the next
// request tries and reports again.
void tst_KorvelDataSource::selectionFailureShowsTheErrorBox()
{
    m_dirty = true;
    QFETCH(int, id);
    QFETCH(QString, table);
    QFETCH(QString, box);
    // Receives the boxes in place of m_boxes while it exists, so cleanup() does not count the
    // expected ones.
    ScriptedMessageBoxService boxes;
    auto ds = open(Number);
    m_db->connection().exec(QStringLiteral("DROP TABLE \"%1\"").arg(table));
    QCOMPARE(ds->group(DataSourceGroup::Id(id)), nullptr);
    QCOMPARE(boxes.texts(), QStringList { box });
    QCOMPARE(boxes.last().icon(), MessageBoxService::Exclamation);
    QCOMPARE(ds->group(DataSourceGroup::Id(id)), nullptr); // tried again
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY(ds->Sensor()); // the rest is unharmed
}

// Before opening, a request throws rather than returning null; Customer has an error code of its
// own.
void tst_KorvelDataSource::groupBeforeOpeningFails()
{
    KorvelDataSource ds;
    const ThrownError error = errorOf([&] { ds.Sensor(); });
    QCOMPARE(error.number, 27);
    QCOMPARE(error.text, QStringLiteral("Connection property or AccountId not set."));
    QCOMPARE(errorOf([&] { ds.Customer(); }).code, qint32(KorvelDataSource::kdsErrorCustomerTableMissing));
}

// Names match in any case, and the empty name stands for Customer. LED is a group but not a data
// member, and table names are not accepted; both give null.
void tst_KorvelDataSource::dataMembers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id"); // -1: no record set
    QTest::newRow("system") << "system" << int(DataSourceGroup::System);
    QTest::newRow("empty name") << "" << int(DataSourceGroup::Customer);
    QTest::newRow("PARTITION") << "PARTITION" << int(DataSourceGroup::Partition);
    QTest::newRow("PhonePager") << "PhonePager" << int(DataSourceGroup::PhonePager);
    QTest::newRow("Docketts") << "docketts" << int(DataSourceGroup::Docketts);
    QTest::newRow("LED is no member") << "LED" << -1;
    QTest::newRow("table name") << "tblSensor" << -1;
}

void tst_KorvelDataSource::dataMembers()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    auto ds = open(Number);
    // The member must be the very record set that group() returns, not a second one with its own
    // cursor.
    RecordSet *member = ds->dataMember(name);
    if (id < 0)
        QCOMPARE(member, nullptr);
    else
        QCOMPARE(member, ds->group(DataSourceGroup::Id(id)));

    // Order counts in this comparison. The 23 names are the groups listed in the row-order test
    // above, except LED.
    const QStringList announced
        = { "AccessCode", "Action", "Buddy", "BusModules", "BusModuleText", "Customer",
              "EventAlarmPriorityMask", "EventReportingMask", "FixedOutputs", "HistoryBuffer", "Holiday",
              "MenuOutputControl", "OutputCondition", "OutputStatement", "Partition", "Phone", "PhonePager",
              "ProgrammableAuthorityLevel", "ProgrammableGroup", "Schedule", "Sensor", "Docketts", "System" };
    QCOMPARE(KorvelDataSource::dataMembers(), announced);
}

// SelectPartition() moves the Partition cursor and, if MenuOutputControl is held, puts its cursor
// on the first output of the partition that Partition then stands on.
void tst_KorvelDataSource::selectPartition()
{
    auto ds = open(Number);
    RecordSet *partition = ds->Partition();
    ds->SelectPartition(2); // MenuOutputControl not held: only Partition moves
    QCOMPARE(partition->value(QStringLiteral("PartitionNumber")).toInt(), 2);
    QVERIFY(!ds->heldGroup(DataSourceGroup::MenuOutputControl));

    RecordSet *menu = ds->MenuOutputControl();
    // Puts the cursor on partition 2, output 40, so that finding it on partition 1, output 1 can
    // only come from the call.
    menu->moveLast();
    ds->SelectPartition(1);
    QCOMPARE(partition->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    QCOMPARE(menu->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    QCOMPARE(menu->value(QStringLiteral("OutputNumber")).toInt(), 1);

    ds->SelectPartition(2);
    // Leaves the menu on output 40; its return to output 1 shows that it was moved even though
    // partition 9 does not exist.
    menu->moveLast();
    ds->SelectPartition(9); // no such partition: Partition stays, the menu follows it
    QCOMPARE(partition->value(QStringLiteral("PartitionNumber")).toInt(), 2);
    QCOMPARE(menu->value(QStringLiteral("PartitionNumber")).toInt(), 2);
    QCOMPARE(menu->value(QStringLiteral("OutputNumber")).toInt(), 1);
}

// Creates the class by its registered name and configures it through Qt properties alone.
// setProperty() returns false for a property the class does not declare, so a renamed one fails
// the test.
void tst_KorvelDataSource::createdByProgId()
{
    std::unique_ptr<QObject> object(
        ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.KorvelDataSource")));
    auto *ds = qobject_cast<KorvelDataSource *>(object.get());
    QVERIFY(ds);
    // A host that knows the class only by name configures it by property names.
    QVERIFY(object->setProperty("AccountNumber", Number));
    // The write that completes the configuration opens the source here too.
    QVERIFY(object->setProperty("Connection", QVariant::fromValue(m_db->connection())));
    QVERIFY(ds->isOpened());
    QCOMPARE(object->property("AccountId").toInt(), m_accountId);
}

QTEST_MAIN(tst_KorvelDataSource)
#include "tst_KorvelDataSource.moc"
