/*
 * Runs the data source's Copy against a test database and checks what reached the tables, through
 * newly opened data sources and direct row counts. Before each test one account gets fixture rows
 * for the copied groups and a second gets just a customer row. A test opens both, validating only
 * the source, may then or beforehand disturb the data, the locks or the run, and calls Copy.
 * Expected failures are caught by errorOf and compared by code and text, after which the
 * destination must still hold no programming rows. A message box shown along the way fails the
 * test in cleanup.
 */
#include "AccountFixture.h"
#include "StatusFormCanceller.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "support/ThrownError.h"

#include <QtTest>

// Copying an account's programming into another account.
class tst_KorvelDataSourceCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void copiesEveryGroupButCustomerAndHistory();
    void sourceWithoutLedRows();
    void cancelDuringAGroupSavesNothing();
    void lockedSaveIsWaitedForAndRetried_data();
    void lockedSaveIsWaitedForAndRetried();
    void failingSourceGroupEndsTheCopy();

private:
    std::unique_ptr<KorvelDataSource> open(const QString &number, bool validate = false);
    // Adds up one account's rows over the catalog's per-account tables. The tests expect 0 for an
    // account that has only its customer row, so that row must stay outside the sum.
    int programmingRows(qint32 accountId);

    std::unique_ptr<ScriptedMessageBoxService> m_boxes; // no box may wait for an answer
    // Declared before m_db because the database is built on this home: members are destroyed in
    // reverse order, so the database goes first.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    qint32 m_sourceId = 0;
    qint32 m_destinationId = 0;
};

namespace
{

const QString Source = QStringLiteral("00001234");
const QString Destination = QStringLiteral("00002000");

// A group's rows as lists of values by field, in an order independent of how
// the group sorts (ProgrammableGroup and System have no sort of their own).
QList<QVariantMap> rowsOf(RecordSet *rs, bool withAccountId)
{
    // Walks the record set with its own cursor and leaves it at the end, so a caller that reads
    // the current row afterwards has to position it again. Duplicate rows stay duplicated in the
    // list, and an empty group gives an empty list.
    QList<QVariantMap> rows;
    for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) {
        QVariantMap row;
        for (int c = 0; c < rs->fieldCount(); ++c) {
            // The account id is the one field that must differ between a row and its copy, so a
            // comparison across accounts leaves it out. The name is matched without regard to
            // case, as the keys are lowered too.
            if (withAccountId
                || rs->fieldName(c).compare(QLatin1String("AccountId"), Qt::CaseInsensitive) != 0)
                row.insert(rs->fieldName(c).toLower(), rs->value(c));
        }
        rows.append(row);
    }
    // The map iterates by key, so the values join in field-name order whatever the column order:
    // id 2 and type 1 give "2|1". The key only fixes the order; "10|1" sorts before "2|1", which
    // is harmless because both lists being compared are sorted alike.
    const auto text = [](const QVariantMap &row) {
        QStringList values;
        for (const QVariant &value : row)
            values.append(value.toString());
        return values.join(QLatin1Char('|'));
    };
    std::sort(rows.begin(), rows.end(),
        [&](const QVariantMap &a, const QVariantMap &b) { return text(a) < text(b); });
    return rows;
}

} // namespace

void tst_KorvelDataSourceCopy::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_KorvelDataSourceCopy::init()
{
    // Installed before anything else is set up, so that a box raised during the rest of init is
    // recorded as well.
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_sourceId = AccountFixture::create(m_db->connection(), Source);
    // The name set next differs from the fixture's, so a Copy that overwrote the destination's
    // customer row would show up as a changed BusinessName.
    m_destinationId = AccountFixture::createCustomer(m_db->connection(), Destination);
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"BusinessName\" = 'New account' WHERE \"AccountId\" = ?"),
        { m_destinationId });
}

void tst_KorvelDataSourceCopy::cleanup()
{
    // The texts are taken before the service is destroyed, and the service is destroyed before the
    // comparison, because a failing QCOMPARE returns from cleanup at once.
    const QStringList boxes = m_boxes->texts();
    m_boxes.reset();
    QCOMPARE(boxes, QStringList());
    QVERIFY(!StatusFormCanceller::visibleForm());
    m_db.reset();
    m_home.reset();
}

std::unique_ptr<KorvelDataSource> tst_KorvelDataSourceCopy::open(const QString &number, bool validate)
{
    auto ds = std::make_unique<KorvelDataSource>();
    ds->setValidate(validate);
    ds->setAccountNumber(number);
    ds->setConnection(m_db->connection());
    return ds;
}

int tst_KorvelDataSourceCopy::programmingRows(qint32 accountId)
{
    int rows = 0;
    for (const TableDef *table : TableCatalog::perAccountTables()) {
        rows += m_db->connection()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"AccountId\" = ?")
                                .arg(TableCatalog::quoted(table->name)),
                        { accountId })
                    .toInt();
    }
    return rows;
}

void tst_KorvelDataSourceCopy::copiesEveryGroupButCustomerAndHistory()
{
    // The destination account has only its customer row, no system row: it is
    // opened without validation, as the copy command does.
    auto source = open(Source, true);
    auto destination = open(Destination);
    destination->Copy(source.get());

    auto sourceAgain = open(Source);
    auto copied = open(Destination);
    // Both accounts are read back through new data sources, so the comparison sees what was saved
    // and not the rows that Copy left in memory.
    for (const DataSourceGroup::CopyStep &step : DataSourceGroup::copyOrder()) {
        RecordSet *expected = sourceAgain->group(step.id);
        RecordSet *actual = copied->group(step.id);
        // Without this check a group that is empty in the fixture would compare equal to an empty
        // copy and prove nothing.
        QVERIFY2(expected->recordCount() > 0, qPrintable(step.messageName));
        QCOMPARE(actual->recordCount(), expected->recordCount());
        QCOMPARE(rowsOf(actual, false), rowsOf(expected, false));
        for (actual->moveFirst(); !actual->isEOF(); actual->moveNext())
            QCOMPARE(actual->value(QStringLiteral("AccountId")).toInt(), m_destinationId);
    }
    QCOMPARE(copied->HistoryBuffer()->recordCount(), 0);
    QCOMPARE(
        copied->Customer()->value(QStringLiteral("BusinessName")).toString(), QStringLiteral("New account"));
    QCOMPARE(copied->Customer()->value(QStringLiteral("DownloaderAccountNumber")).toString(), Destination);
    // The source account is as it was.
    QCOMPARE(programmingRows(m_sourceId),
        programmingRows(m_destinationId) + AccountFixture::rowCount(QStringLiteral("tblHistoryBuffer")));
    // The history group must not even have been opened in the destination, while a copied group is
    // still held after Copy returns.
    QVERIFY(!destination->heldGroup(DataSourceGroup::HistoryBuffer));
    QVERIFY(destination->heldGroup(DataSourceGroup::LED));
}

void tst_KorvelDataSourceCopy::sourceWithoutLedRows()
{
    m_db->connection().exec(QStringLiteral("DELETE FROM \"tblLED\" WHERE \"AccountId\" = ?"), { m_sourceId });
    auto source = open(Source, true);
    auto destination = open(Destination);
    destination->Copy(source.get());
    // An empty source group is no error: it yields an empty group, and the sensors still arrive.
    QCOMPARE(open(Destination)->LED()->recordCount(), 0);
    QCOMPARE(
        open(Destination)->Sensor()->recordCount(), AccountFixture::rowCount(QStringLiteral("tblSensor")));
}

void tst_KorvelDataSourceCopy::cancelDuringAGroupSavesNothing()
{
    auto source = open(Source, true);
    auto destination = open(Destination);
    // Must exist before Copy starts, since Copy returns only when it is over. The condition picks
    // the Sensor step, so the cancel comes while a group is being copied and not during the save.
    StatusFormCanceller canceller(
        [](const QString &message) { return message.contains(QLatin1String(" from Sensor table.")); });

    const ThrownError error = errorOf([&] { destination->Copy(source.get()); });

    QVERIFY(canceller.pressed());
    QCOMPARE(canceller.messageWhenPressed(),
        QStringLiteral("Copying %1 records from Sensor table.")
            .arg(AccountFixture::rowCount(QStringLiteral("tblSensor"))));
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsOperationCanceled));
    QCOMPARE(error.text, QStringLiteral("The current operation was canceled by the user."));
    QCOMPARE(programmingRows(m_destinationId), 0);
}

void tst_KorvelDataSourceCopy::lockedSaveIsWaitedForAndRetried_data()
{
    // The waiter compares this with the number of waits so far, which is at least 1 when it looks,
    // so 0 never matches and the lock stays.
    QTest::addColumn<int>("releaseAtWait"); // 0: never released
    QTest::addColumn<int>("waits");
    QTest::newRow("released during the second wait") << 2 << 2;
    QTest::newRow("held throughout") << 0 << 3;
}

void tst_KorvelDataSourceCopy::lockedSaveIsWaitedForAndRetried()
{
    QFETCH(int, releaseAtWait);
    QFETCH(int, waits);
    auto source = open(Source, true);
    auto destination = open(Destination);

    // Another program holds a write lock on the zones for as long as it likes.
    DbConnection other = m_db->openConnection();
    other.beginTransaction();
    // On PostgreSQL a row lock on the source's sensors would not hold up inserts for another
    // account, so the whole table is locked; EXCLUSIVE mode still lets Copy read the source.
    // Elsewhere an update that sets Floor to itself takes the write lock without changing data.
    if (other.dialect() == Dialect::PostgreSQL)
        other.exec(QStringLiteral("LOCK TABLE \"tblSensor\" IN EXCLUSIVE MODE"));
    else
        other.exec(QStringLiteral("UPDATE \"tblSensor\" SET \"Floor\" = \"Floor\" WHERE \"AccountId\" = ?"),
            { m_sourceId });

    QList<int> waited;
    QStringList messages;
    // Stands in for the real wait, so the test does not spend the minutes asked for. It runs
    // inside Copy, between two attempts, which makes it the place to release the lock.
    destination->setWaiter([&](int seconds) {
        waited.append(seconds);
        if (frmStatus *form = StatusFormCanceller::visibleForm())
            messages.append(form->statusMessage());
        // With releaseAtWait 2 the first call sees size 1 and does nothing; the second sees 2 and
        // rolls back, so the next attempt can save.
        if (int(waited.size()) == releaseAtWait)
            other.rollback();
    });

    const ThrownError error = errorOf([&] { destination->Copy(source.get()); });
    // In the held case the lock is still there when Copy gives up. It is released before the
    // tables are read again and the database is closed.
    if (other.inTransaction())
        other.rollback();

    // The list holds the value 60 once per expected wait, so 2 means { 60, 60 }. This checks both
    // the number of waits and their length in seconds.
    QCOMPARE(waited, QList<int>(waits, 60));
    QCOMPARE(messages, QStringList(waits, QStringLiteral("Waiting for access to database.")));
    if (releaseAtWait) {
        QCOMPARE(error.code, 0);
        QCOMPARE(open(Destination)->Sensor()->recordCount(),
            AccountFixture::rowCount(QStringLiteral("tblSensor")));
        QCOMPARE(programmingRows(m_destinationId),
            programmingRows(m_sourceId) - AccountFixture::rowCount(QStringLiteral("tblHistoryBuffer")));
    } else {
        QCOMPARE(error.code, qint32(KorvelDataSource::kdserrorcopyfailed));
        QCOMPARE(error.text, QStringLiteral("Error copying account."));
        QCOMPARE(programmingRows(m_destinationId), 0);
    }
}

void tst_KorvelDataSourceCopy::failingSourceGroupEndsTheCopy()
{
    // The source's partition rows disagree with its PartitionCount.
    m_db->connection().exec(
        QStringLiteral("DELETE FROM \"tblPartition\" WHERE \"AccountId\" = ? AND \"PartitionNumber\" = 2"),
        { m_sourceId });
    auto source = open(Source, true);
    auto destination = open(Destination);
    // Only the code is compared here; the row count then shows that no group was saved before the
    // failing one ended the copy.
    const ThrownError error = errorOf([&] { destination->Copy(source.get()); });
    QCOMPARE(error.code, qint32(KorvelDataSource::kdserrorcopyfailed));
    QCOMPARE(programmingRows(m_destinationId), 0);
}

QTEST_MAIN(tst_KorvelDataSourceCopy)
#include "tst_KorvelDataSourceCopy.moc"
