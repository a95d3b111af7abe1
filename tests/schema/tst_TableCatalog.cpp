/*
 * Checks the table catalog in two ways: by lookups in the catalog alone, and against a real
 * database in which Schema::createTables has made its tables. A database test builds a TestHome,
 * then a TestDatabase in it, then the schema, in that order, since each step uses the one before.
 * Plain SQL through DbConnection then shows how the created tables treat left-out keys, repeated
 * rows and typed values. The per-account test takes its table's name from the data row, so rows
 * and catalog have to agree on names.
 */
#include "schema/Schema.h"
#include "schema/TableCatalog.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSqlRecord>
#include <QTest>

// The catalog's tables as the database creates them in either dialect.
class tst_TableCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTableExistsWithItsColumns();
    void perAccountTables_data();
    void perAccountTables();
    void lookupIgnoresCase();
    void autoNumbersAreAssigned();
    void valuesRoundTrip();
    void soleKeySuppliedByWriterIsNotRenumbered();
};

namespace
{

// Inserts a customer row with its account number alone; returns the
// AccountId the database numbered it with.
int insertCustomer(DbConnection &c, const QString &accountNumber)
{
    // One column is enough for the insert only while every other column of tblCustomer is
    // numbered, has a default or may be null.
    c.exec(QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\") VALUES (?)"),
        { accountNumber });
    // The number is read back with an ordinary query, which works in either dialect. It finds the
    // right row only if the caller passes an account number that is not in the table yet.
    return c
        .scalar(
            QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
            { accountNumber })
        .toInt();
}

} // namespace

void tst_TableCatalog::everyTableExistsWithItsColumns()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    Schema::createTables(db.connection());

    // All tables count here, the 21 per-account ones included. A table added to the catalog
    // changes this number.
    QCOMPARE(TableCatalog::tables().size(), 31);
    for (const TableDef &table : TableCatalog::tables()) {
        // The condition 1 = 0 is never true, so no row comes back, but the result still describes
        // the columns of the table.
        QSqlQuery query = db.connection().exec(
            QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(TableCatalog::quoted(table.name)));
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names.append(record.fieldName(i));
        // The lists are compared in order and by exact spelling: a missing, extra, swapped or
        // differently capitalised column fails the test.
        QCOMPARE(names, table.columnNames());
    }
}

// Each row runs perAccountTables() once. The row's name is not just a label: the test looks up the
// table by it.
void tst_TableCatalog::perAccountTables_data()
{
    QTest::addColumn<QStringList>("naturalKey");

    // The tables of an account's panel programming and what tells two rows of
    // one account apart.
    QTest::newRow("tblSystem") << QStringList {};
    QTest::newRow("tblPartition") << QStringList { "PartitionNumber" };
    // Key names are compared with case, so "ID" here and "Id" for tblAccess have to stay as the
    // catalog spells them.
    QTest::newRow("tblPhone") << QStringList { "Type", "ID" };
    QTest::newRow("tblAccess") << QStringList { "Id" };
    QTest::newRow("tblSensor") << QStringList { "SensorNumber" };
    QTest::newRow("tblBuddy") << QStringList { "SensorNumber" };
    QTest::newRow("tblAccessoryModules") << QStringList { "FamilyType", "UnitNumber" };
    QTest::newRow("tblBusModuleText") << QStringList { "Index" };
    QTest::newRow("tblHistoryBuffer") << QStringList { "EventNumber" };
    QTest::newRow("tblEventReportingMask")
        << QStringList { "PartitionNumber", "GeneralType", "SpecificType" };
    QTest::newRow("tblEventAlarmPriority") << QStringList { "PartitionNumber", "SpecificType" };
    QTest::newRow("tblAuthorityLevels") << QStringList { "PartitionNumber", "AuthorityLevel" };
    QTest::newRow("tblProgrammableGroup") << QStringList { "GroupNumber" };
    QTest::newRow("tblOutputStatement") << QStringList { "OutputStatementNumber" };
    QTest::newRow("tblOutputConditions") << QStringList { "OutputStatementNumber", "ConditionNumber" };
    QTest::newRow("tblFixedOutputs") << QStringList { "PartitionNumber", "OutputType" };
    QTest::newRow("tblMenuOutputControl") << QStringList { "PartitionNumber", "OutputNumber" };
    QTest::newRow("tblSchedule") << QStringList { "PartitionNumber", "ScheduleNumber" };
    // Three key columns after AccountId take the indexes 1 to 3, which is why Schedule1 is
    // expected at index 4 in lookupIgnoresCase().
    QTest::newRow("tblAction") << QStringList { "PartitionNumber", "ObjectType", "ObjectNumber" };
    QTest::newRow("tblHoliday") << QStringList { "PartitionNumber", "ListNumber", "HolidayNumber" };
    QTest::newRow("tblLED") << QStringList { "LEDindex" };
}

void tst_TableCatalog::perAccountTables()
{
    QFETCH(QStringList, naturalKey);
    const TableDef *table = TableCatalog::table(QString::fromLatin1(QTest::currentDataTag()));
    // A failed QVERIFY leaves the function, so an unknown table name ends the row here, before the
    // pointer is used.
    QVERIFY(table);
    QVERIFY(table->isPerAccount);
    QVERIFY(table->deletedWithAccount);
    QCOMPARE(table->naturalKey, naturalKey);
    // For tblPhone this expects AccountId, Type, ID. For tblSystem the natural key is empty, so
    // AccountId alone is the key and an account has at most one row.
    QCOMPARE(table->primaryKey, QStringList { "AccountId" } + naturalKey);
    QCOMPARE(table->columns.first().name, QStringLiteral("AccountId"));
    // Then the natural key, in key order, so that position-based readers
    // (the action report) find the columns where they expect them.
    for (int i = 0; i < naturalKey.size(); ++i)
        QCOMPARE(table->columnIndex(naturalKey.at(i)), i + 1);
    // Equals the number of rows in perAccountTables_data(), so a per-account table added to the
    // catalog without a row there is noticed.
    QCOMPARE(TableCatalog::perAccountTables().size(), 21);
}

void tst_TableCatalog::lookupIgnoresCase()
{
    const TableDef *sensor = TableCatalog::table(QStringLiteral("TBLSENSOR"));
    QVERIFY(sensor);
    // The found table carries the catalog's spelling, not the one that was asked for.
    QCOMPARE(sensor->name, QStringLiteral("tblSensor"));
    QVERIFY(sensor->column(QStringLiteral("sensortext")));
    QCOMPARE(sensor->column(QStringLiteral("sensortext"))->kind, ColumnKind::PanelText);
    QVERIFY(!TableCatalog::table(QStringLiteral("tblNothing")));
    QVERIFY(!sensor->column(QStringLiteral("Nothing")));
    QCOMPARE(sensor->columnIndex(QStringLiteral("Nothing")), -1);

    // SQL names columns as the catalog spells them, whatever spelling the
    // caller used.
    const TableDef *modules = TableCatalog::table(QStringLiteral("tblAccessoryModules"));
    QCOMPARE(modules->quotedColumn(QStringLiteral("DeviceId")), QStringLiteral("\"DeviceID\""));
    // An unknown column is neither dropped nor refused: it is quoted just as the caller wrote it.
    QCOMPARE(modules->quotedColumns({ QStringLiteral("accountid"), QStringLiteral("Nothing") }),
        QStringLiteral("\"AccountId\", \"Nothing\""));

    // The action report reads Schedule1..Schedule32 as the 5th to 36th column.
    const TableDef *action = TableCatalog::table(QStringLiteral("tblAction"));
    QCOMPARE(action->columnIndex(QStringLiteral("Schedule1")), 4);
    // Schedule1 is at 4, so Schedule32 is at 4 + 31 = 35, provided no other column stands between
    // them.
    QCOMPARE(action->columnIndex(QStringLiteral("Schedule32")), 35);
}

void tst_TableCatalog::autoNumbersAreAssigned()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    Schema::createTables(db.connection());
    DbConnection &c = db.connection();

    const int first = insertCustomer(c, QStringLiteral("00000001"));
    const int second = insertCustomer(c, QStringLiteral("00000002"));
    QVERIFY(first > 0);
    // Only the order is checked, not a step of one, so gaps in the numbering are allowed.
    QVERIFY(second > first);

    // A deleted account's number is not handed out again.
    c.exec(QStringLiteral("DELETE FROM \"tblCustomer\" WHERE \"AccountId\" = ?"), { second });
    // The deleted row had the highest number, which is what gives this check its force. With
    // numbers 1 and 2 and the 2 deleted, a database that takes the highest number left plus one
    // would give 2 again.
    const int third = insertCustomer(c, QStringLiteral("00000003"));
    QVERIFY(third > second);

    c.exec(QStringLiteral("INSERT INTO \"tblProcessId\" (\"ComputerName\", \"ProcessType\") VALUES (?, ?)"),
        { "office", 0 });
    QVERIFY(c.scalar(QStringLiteral("SELECT \"id\" FROM \"tblProcessId\"")).toInt() > 0);

    for (int i = 0; i < 2; ++i) {
        // Two events of the same second are two rows, each with its own id.
        c.exec(QStringLiteral(
                   "INSERT INTO \"tblLog\" (\"DownloaderAccountNumber\", \"DateTime\", \"ProcessId\", "
                   "\"Description\") VALUES (?, ?, ?, ?)"),
            { " ", QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)), 1, "Job completed" });
    }
    // Both rows hold the same values, so only the numbering can tell them apart; a shared id would
    // give a count of 1.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(DISTINCT \"Id\") FROM \"tblLog\"")).toInt(), 2);
}

void tst_TableCatalog::valuesRoundTrip()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    Schema::createTables(db.connection());
    DbConnection &c = db.connection();

    c.exec(QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\") VALUES (?)"),
        { "00000123" });
    const QVariant accountId = c.scalar(QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\""));
    const QDateTime start(QDate(2026, 12, 17), QTime(9, 30, 15));
    // The flag is written as -1 and has to come back as -1; a column that kept only true or false
    // would return 1. StopTime and PermaJobLoadType are left out on purpose, for the checks on
    // null and default below.
    c.exec(QStringLiteral("INSERT INTO \"tblJob\" (\"AccountId\", \"StartTime\", \"AllowEarlyCallin\", "
                          "\"HistoryTransferMode\") VALUES (?, ?, ?, ?)"),
        { accountId, start, -1, 2 });

    QSqlQuery row
        = c.exec(QStringLiteral("SELECT \"StartTime\", \"AllowEarlyCallin\", \"HistoryTransferMode\", "
                                "\"PermaJobLoadType\", \"StopTime\" FROM \"tblJob\""));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toDateTime(), start);
    QCOMPARE(row.value(1).toInt(), -1);
    QCOMPARE(row.value(2).toInt(), 2);
    // A job the server makes for a calling panel leaves PermaJobLoadType
    // out: it is a one-time job.
    QCOMPARE(row.value(3).toInt(), 0);
    // toInt() gives 0 for null as well, so the comparison above cannot show by itself that the
    // column's default was stored.
    QVERIFY(!row.value(3).isNull());
    QVERIFY(row.value(4).isNull());

    // Column names that are reserved words or begin with a digit.
    c.exec(QStringLiteral(
               "INSERT INTO \"tblSystem\" (\"AccountId\", \"24HourTime\", \"PagerId\") VALUES (?, ?, ?)"),
        { accountId, -1, "00007" });
    // The leading zeros survive only in a text column; a number would come back as 7.
    QCOMPARE(c.scalar(QStringLiteral("SELECT \"PagerId\" FROM \"tblSystem\" WHERE \"24HourTime\" <> 0"))
                 .toString(),
        QStringLiteral("00007"));
    c.exec(
        QStringLiteral("INSERT INTO \"tblSensor\" (\"AccountId\", \"SensorNumber\", \"Group\", \"SensorId\") "
                       "VALUES (?, ?, ?, ?)"),
        { accountId, 1, 3, "00A1FF" });
    QCOMPARE(c.scalar(QStringLiteral("SELECT \"Group\" FROM \"tblSensor\"")).toInt(), 3);
    const TableDef *sensor = TableCatalog::table(QStringLiteral("tblSensor"));
    // The caller's SENSORID becomes "SensorId" in the SQL. Quoted names are case-sensitive in
    // PostgreSQL, so the caller's own spelling would not find the column there.
    QCOMPARE(c.scalar(QStringLiteral("SELECT %1 FROM \"tblSensor\"")
                          .arg(sensor->quotedColumn(QStringLiteral("SENSORID"))))
                 .toString(),
        QStringLiteral("00A1FF"));
}

void tst_TableCatalog::soleKeySuppliedByWriterIsNotRenumbered()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    Schema::createTables(db.connection());
    DbConnection &c = db.connection();

    // tblSystem's and tblJob's key is the account's id, which the writer
    // always gives: a row without it is refused rather than numbered.
    c.exec(QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\") VALUES (?)"),
        { "00000001" });
    // Each pair is a table and one of its columns other than the key, so that the insert is
    // complete but for the key.
    const QList<QPair<QString, QString>> rows = { { "tblSystem", "SensorCount" },
        { "tblJob", "ClearEventBuffer" }, { "tblCustomerLock", "LockedBy" } };
    for (const auto &[table, column] : rows) {
        bool refused = false;
        try {
            // In SQLite a sole integer primary key that is left out is normally filled with a new
            // row number. The row would then be accepted under an account id that nobody chose.
            c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                       .arg(TableCatalog::quoted(table), TableCatalog::quoted(column)),
                { 0 });
        } catch (const DbError &) {
            refused = true;
        }
        // The table's name goes into the failure message, as the loop gives no other hint which
        // table took the row.
        QVERIFY2(refused, qPrintable(table));
    }
}

// The test class is declared in this source file, so its generated .moc has to be included here as
// well.
QTEST_GUILESS_MAIN(tst_TableCatalog)
#include "tst_TableCatalog.moc"
