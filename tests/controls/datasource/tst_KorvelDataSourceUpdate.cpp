/*
 * Edits an account through the data source's record sets, calls Update and checks both sides: the
 * tables by direct queries and the record sets by their row status. Most failure tests share one
 * path: editAccount changes seven groups, something makes Update throw, the tables must be
 * unchanged, and verifyEditsPending must find the edits still waiting. Several then remove the
 * obstacle and call Update again, which must save everything. Update first caches the groups in
 * files below the home's temp folder and then writes to the database, and the tests interfere at
 * either stage.
 */
#include "AccountFixture.h"
#include "StatusFormCanceller.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "support/ThrownError.h"

#include <QDir>
#include <QtTest>

// Saving an account: one transaction, and a failed save that leaves every
// record set as it was so that the operator's retry saves everything.
class tst_KorvelDataSourceUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void savesEditsAddsAndDeletesOfEveryGroup();
    void savesRowsThatAFilterHides();
    void lockHeldByAnotherConnection();
    void failureMidBatchKeepsEveryEdit();
    void cancelRollsBackAndKeepsTheEdits();
    void hostProgressReplacesTheWindow();
    void updateWithoutOpeningFails();
    void cachingFailureSavesNothing();
    void restoreFailureIsReported();
    void aSaveStartedDuringASaveIsRefused();
    void eachDataSourceCachesInItsOwnFolder();

private:
    std::unique_ptr<KorvelDataSource> open(const QString &number = QStringLiteral("00001234"));
    // Edits that touch groups early and late in the collection's order.
    void editAccount(KorvelDataSource &ds);
    // Repositions the cursors of the groups it searches, so a test that goes on editing a row must
    // find that row again first.
    void verifyEditsPending(KorvelDataSource &ds);
    // Counts this test's account rows that meet an SQL condition; the condition is pasted into the
    // statement, and "1 = 1" counts them all. Values in params bind after the account id.
    int count(const QString &table, const QString &where, const QVariantList &params = {});
    // Names of the folders below the home's temp folder, where data sources cache. The list is
    // empty when temp itself does not exist.
    QStringList cacheFolders() const;

    std::unique_ptr<ScriptedMessageBoxService> m_boxes; // no box may wait for an answer
    // Has to outlive m_db, which is built on it; the declaration order and the resets in cleanup
    // both see to that.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    qint32 m_accountId = 0;
};

void tst_KorvelDataSourceUpdate::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_KorvelDataSourceUpdate::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_accountId = AccountFixture::create(m_db->connection(), QStringLiteral("00001234"));
}

void tst_KorvelDataSourceUpdate::cleanup()
{
    const QStringList boxes = m_boxes->texts();
    // Destroyed before the checks below, because a failing check leaves cleanup at once.
    m_boxes.reset();
    QCOMPARE(boxes, QStringList());
    QVERIFY(!StatusFormCanceller::visibleForm()); // every use of the progress form was given back
    m_db.reset();
    m_home.reset();
}

std::unique_ptr<KorvelDataSource> tst_KorvelDataSourceUpdate::open(const QString &number)
{
    auto ds = std::make_unique<KorvelDataSource>();
    ds->setAccountNumber(number);
    ds->setConnection(m_db->connection());
    return ds;
}

int tst_KorvelDataSourceUpdate::count(const QString &table, const QString &where, const QVariantList &params)
{
    // The account id goes first because its placeholder comes first in the statement, ahead of
    // those that the condition may contain.
    QVariantList all { m_accountId };
    all += params;
    return m_db->connection()
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"AccountId\" = ? AND %2").arg(table, where),
            all)
        .toInt();
}

QStringList tst_KorvelDataSourceUpdate::cacheFolders() const
{
    return QDir(m_home->filePath(QStringLiteral("temp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

void tst_KorvelDataSourceUpdate::editAccount(KorvelDataSource &ds)
{
    // The groups used from here on are Customer, System, Sensor, AccessCode, Holiday, PhonePager
    // and BusModules. These seven are the "7 database table(s)" in the progress messages, so
    // opening another group here changes those expectations.
    ds.Customer()->setValue(QStringLiteral("BusinessName"), QStringLiteral("Edited Ltd"));
    ds.System()->setValue(QStringLiteral("TimeOffset"), -5);

    RecordSet *sensors = ds.Sensor();
    sensors->moveFirst();
    sensors->setValue(QStringLiteral("Floor"), 55);

    RecordSet *codes = ds.AccessCode();
    // The delete acts on the current row, so the search has to succeed first. Access code 2 must
    // later be missing from the table, or from the record set while the delete is pending.
    QVERIFY(codes->find(
        [](const RecordSet::Row &row) { return row.value(QStringLiteral("Id")).toInt() == 2; }, true));
    codes->deleteRecord();

    RecordSet *holidays = ds.Holiday();
    // A new row does not take its account from the data source here, so the id is set along with
    // the other fields. List 9 serves the tests as the mark by which they recognise this row.
    holidays->addNew();
    holidays->setValue(QStringLiteral("AccountId"), m_accountId);
    holidays->setValue(QStringLiteral("PartitionNumber"), 1);
    holidays->setValue(QStringLiteral("ListNumber"), 9);
    holidays->setValue(QStringLiteral("HolidayNumber"), 9);
    holidays->setValue(QStringLiteral("Month"), 12);
    holidays->setValue(QStringLiteral("Day"), 25);

    RecordSet *pagers = ds.PhonePager();
    // The last pager is the row with ID 16, which the saving test looks up in tblPhone under Type
    // 2.
    pagers->moveLast();
    pagers->setValue(QStringLiteral("Digits"), QStringLiteral("5551234"));

    RecordSet *modules = ds.BusModules();
    modules->moveFirst();
    modules->setValue(QStringLiteral("Partition"), 7);
}

void tst_KorvelDataSourceUpdate::verifyEditsPending(KorvelDataSource &ds)
{
    QCOMPARE(ds.Customer()->status(), RecordSet::RowStatus::Modified);
    QCOMPARE(ds.Customer()->value(QStringLiteral("BusinessName")).toString(), QStringLiteral("Edited Ltd"));
    QCOMPARE(ds.System()->value(QStringLiteral("TimeOffset")).toInt(), -5);
    // Sensor 1 is looked up by number because a save, or a new row added by the test, may have
    // left the cursor elsewhere.
    RecordSet *sensors = ds.Sensor();
    QVERIFY(sensors->find(
        [](const RecordSet::Row &row) { return row.value(QStringLiteral("SensorNumber")).toInt() == 1; },
        true));
    QCOMPARE(sensors->status(), RecordSet::RowStatus::Modified);
    QCOMPARE(sensors->value(QStringLiteral("Floor")).toInt(), 55);
    // A pending delete shows as one row fewer and as a row that cannot be found. Had the failed
    // save brought the row back, the retry would not delete it.
    QCOMPARE(ds.AccessCode()->recordCount(), AccountFixture::rowCount(QStringLiteral("tblAccess")) - 1);
    QVERIFY(!ds.AccessCode()->find(
        [](const RecordSet::Row &row) { return row.value(QStringLiteral("Id")).toInt() == 2; }, true));
    // The added holiday must still count as New and not as saved; otherwise the retry would leave
    // it out of the table.
    QVERIFY(ds.Holiday()->find(
        [](const RecordSet::Row &row) { return row.status() == RecordSet::RowStatus::New; }, true));
    QCOMPARE(ds.Holiday()->value(QStringLiteral("Day")).toInt(), 25);
    QVERIFY(ds.PhonePager()->hasPendingChanges());
    QVERIFY(ds.BusModules()->hasPendingChanges());
}

void tst_KorvelDataSourceUpdate::savesEditsAddsAndDeletesOfEveryGroup()
{
    auto ds = open();
    editAccount(*ds);
    ds->Update();

    QCOMPARE(
        m_db->connection()
            .scalar(QStringLiteral("SELECT \"BusinessName\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                { m_accountId })
            .toString(),
        QStringLiteral("Edited Ltd"));
    QCOMPARE(count(QStringLiteral("tblSystem"), QStringLiteral("\"TimeOffset\" = -5")), 1);
    QCOMPARE(
        count(QStringLiteral("tblSensor"), QStringLiteral("\"SensorNumber\" = 1 AND \"Floor\" = 55")), 1);
    QCOMPARE(count(QStringLiteral("tblAccess"), QStringLiteral("\"Id\" = 2")), 0);
    QCOMPARE(count(QStringLiteral("tblAccess"), QStringLiteral("1 = 1")),
        AccountFixture::rowCount(QStringLiteral("tblAccess")) - 1);
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9 AND \"Day\" = 25")), 1);
    QCOMPARE(count(QStringLiteral("tblPhone"),
                 QStringLiteral("\"Type\" = 2 AND \"ID\" = 16 AND \"Digits\" = '5551234'")),
        1);
    QCOMPARE(count(QStringLiteral("tblAccessoryModules"),
                 QStringLiteral("\"FamilyType\" = 2 AND \"UnitNumber\" = 1 AND \"Partition\" = 7")),
        1);
    // The pager's other columns, which the Phone group does not select, are untouched.
    QCOMPARE(
        count(QStringLiteral("tblPhone"), QStringLiteral("\"Type\" = 2 AND \"PagerPinNumber\" IS NOT NULL")),
        16);

    // A successful save clears the pending state. If it did not, the second Update below would try
    // to insert the holiday again.
    for (RecordSet *rs : { ds->Customer(), ds->System(), ds->Sensor(), ds->AccessCode(), ds->Holiday() })
        QVERIFY(!rs->hasPendingChanges());

    // Saved again with nothing pending: nothing changes, nothing fails.
    ds->Update();
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9")), 1);
}

void tst_KorvelDataSourceUpdate::savesRowsThatAFilterHides()
{
    auto ds = open();
    RecordSet *sensors = ds->Sensor();
    // The last row is sensor 3. It is edited while visible, and the filter for sensor 1 hides it
    // afterwards, so the only pending edit lies outside what the record set shows.
    sensors->moveLast();
    sensors->setValue(QStringLiteral("Floor"), 44);
    const auto firstOnly
        = [](const RecordSet::Row &row) { return row.value(QStringLiteral("SensorNumber")).toInt() == 1; };
    sensors->setFilter(firstOnly);
    QCOMPARE(sensors->recordCount(), 1);

    ds->Update();

    QCOMPARE(
        count(QStringLiteral("tblSensor"), QStringLiteral("\"SensorNumber\" = 3 AND \"Floor\" = 44")), 1);
    // Update has to reach the hidden row without costing the caller its view: the same filter is
    // still on and still shows one row.
    QVERIFY(sensors->isFiltered());
    QCOMPARE(sensors->recordCount(), 1);
}

void tst_KorvelDataSourceUpdate::lockHeldByAnotherConnection()
{
    auto ds = open();
    editAccount(*ds);

    // Another program is writing the same zone row and holds it.
    DbConnection other = m_db->openConnection();
    other.beginTransaction();
    other.exec(QStringLiteral(
                   "UPDATE \"tblSensor\" SET \"Floor\" = 3 WHERE \"AccountId\" = ? AND \"SensorNumber\" = 1"),
        { m_accountId });

    // The other transaction stays open during the call, so Update cannot get the row and has to
    // give up with its own code for locked records, distinct from the general save error.
    const ThrownError error = errorOf([&] { ds->Update(); });
    QCOMPARE(error.code, qint32(KorvelDataSource::RecordsLockedCode));
    QCOMPARE(error.text, QStringLiteral("Update failed - records locked"));
    verifyEditsPending(*ds);
    // Ends the lock without leaving the other program's Floor value 3 behind, so the retry below
    // meets the row as the fixture made it.
    other.rollback();
    QCOMPARE(count(QStringLiteral("tblSystem"), QStringLiteral("\"TimeOffset\" = -5")), 0); // nothing saved
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9")), 0);

    ds->Update(); // the operator's retry, once the lock is gone

    QCOMPARE(count(QStringLiteral("tblSystem"), QStringLiteral("\"TimeOffset\" = -5")), 1);
    QCOMPARE(
        count(QStringLiteral("tblSensor"), QStringLiteral("\"SensorNumber\" = 1 AND \"Floor\" = 55")), 1);
    QCOMPARE(count(QStringLiteral("tblAccess"), QStringLiteral("\"Id\" = 2")), 0);
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9")), 1);
    QCOMPARE(count(QStringLiteral("tblAccessoryModules"),
                 QStringLiteral("\"UnitNumber\" = 1 AND \"Partition\" = 7")),
        1);
}

void tst_KorvelDataSourceUpdate::failureMidBatchKeepsEveryEdit()
{
    auto ds = open();
    editAccount(*ds); // System (saved early in the batch) and the rest
    RecordSet *sensors = ds->Sensor();
    sensors->addNew(); // a second zone 2: the table refuses it late in the batch
    sensors->setValue(QStringLiteral("AccountId"), m_accountId);
    sensors->setValue(QStringLiteral("SensorNumber"), 2);

    // The duplicate is refused by the database and not by the record set, so the failure comes
    // after other groups have been sent. TimeOffset -5 must then be absent from the table, which
    // shows that the whole transaction was undone.
    const ThrownError error = errorOf([&] { ds->Update(); });
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsErrorDbUpdate));
    QCOMPARE(error.text, QStringLiteral("Unable to save changes to database."));
    QCOMPARE(count(QStringLiteral("tblSystem"), QStringLiteral("\"TimeOffset\" = -5")), 0);
    verifyEditsPending(*ds); // the groups sent before the failure kept their edits too

    // verifyEditsPending left the cursor on sensor 1, so the new row is found again by its status.
    // Setting the number without this would renumber the wrong sensor.
    QVERIFY(sensors->find(
        [](const RecordSet::Row &row) { return row.status() == RecordSet::RowStatus::New; }, true));
    sensors->setValue(QStringLiteral("SensorNumber"), 901);
    ds->Update();

    QCOMPARE(count(QStringLiteral("tblSystem"), QStringLiteral("\"TimeOffset\" = -5")), 1);
    QCOMPARE(
        m_db->connection()
            .scalar(QStringLiteral("SELECT \"BusinessName\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                { m_accountId })
            .toString(),
        QStringLiteral("Edited Ltd"));
    QCOMPARE(count(QStringLiteral("tblSensor"), QStringLiteral("\"SensorNumber\" = 901")), 1);
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9")), 1);
}

void tst_KorvelDataSourceUpdate::cancelRollsBackAndKeepsTheEdits()
{
    auto ds = open();
    editAccount(*ds);
    // The caching message starts differently, so the cancel comes once the cache is written and
    // the database update has been announced.
    StatusFormCanceller canceller(
        [](const QString &message) { return message.startsWith(QLatin1String("Updating")); });

    const ThrownError error = errorOf([&] { ds->Update(); });
    QVERIFY(canceller.pressed());
    QCOMPARE(canceller.messageWhenPressed(), QStringLiteral("Updating 7 database table(s)."));
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsOperationCanceled));
    QCOMPARE(error.text, QStringLiteral("The current operation was canceled by the user."));
    // Compared as "not the edited name", so the test does not depend on the name that the fixture
    // gives.
    QCOMPARE(m_db->connection()
                 .scalar(
                     QStringLiteral("SELECT \"BusinessName\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
                     { m_accountId })
                 .toString()
            == QStringLiteral("Edited Ltd"),
        false);
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9")), 0);
    verifyEditsPending(*ds);

    ds->Update();
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9")), 1);
}

namespace
{

// A host's progress: records what the data source tells and cancels at the
// first message that the condition accepts; shows no window.
class RecordingProgress : public DataSourceProgress
{
public:
    void begin() override { ++begins; }
    void end() override { ++ends; }
    void setStatusMessage(const QString &message) override
    {
        messages.append(message);
        // An unset condition never cancels. Once set, the flag stays set, so a later call would
        // see the cancel as well.
        if (cancelOn && cancelOn(message))
            canceled = true;
        // Sampled at each message and kept once true, because the window would be gone again by
        // the time the test can look.
        windowShown = windowShown || StatusFormCanceller::visibleForm();
    }
    int progress() const override { return value; }
    void setProgress(int v) override { value = v; }
    void setProgressMaximum(int m) override { maximum = m; }
    bool userCanceledOperation() const override { return canceled; }

    QStringList messages;
    std::function<bool(const QString &)> cancelOn;
    int begins = 0;
    int ends = 0;
    int value = 0;
    int maximum = 0;
    bool canceled = false;
    bool windowShown = false;
};

} // namespace

void tst_KorvelDataSourceUpdate::hostProgressReplacesTheWindow()
{
    auto ds = open();
    RecordingProgress progress;
    // The object is handed over by address and is read by the test after Update, so it has to live
    // as long as the data source may report to it.
    ds->setProgressInterface(&progress);
    editAccount(*ds);
    ds->Update();
    QCOMPARE(
        progress.messages, QStringList({ "Caching 7 database table(s).", "Updating 7 database table(s)." }));
    // One save is one begin and one end, although it reports two stages.
    QCOMPARE(progress.begins, 1);
    QCOMPARE(progress.ends, 1);
    // The count ends at the number of tables, one step for each of the seven groups.
    QCOMPARE(progress.value, 7);
    QVERIFY(!progress.windowShown);
    QCOMPARE(count(QStringLiteral("tblHoliday"), QStringLiteral("\"ListNumber\" = 9")), 1);

    // The host's cancel is the operator's.
    ds->System()->setValue(QStringLiteral("TimeOffset"), -6);
    progress.cancelOn = [](const QString &message) { return message.startsWith(QLatin1String("Updating")); };
    const ThrownError error = errorOf([&] { ds->Update(); });
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsOperationCanceled));
    // The second end belongs to the canceled save: the progress is given back on failure too.
    QCOMPARE(progress.ends, 2);
}

void tst_KorvelDataSourceUpdate::updateWithoutOpeningFails()
{
    // Neither an account number nor a connection is set. Update must answer with the ordinary save
    // error.
    KorvelDataSource ds;
    const ThrownError error = errorOf([&] { ds.Update(); });
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsErrorDbUpdate));
}

void tst_KorvelDataSourceUpdate::cachingFailureSavesNothing()
{
    auto ds = open();
    editAccount(*ds);
    // Something that is not a folder stands where the cache folder belongs.
    QFile blocker(m_home->filePath(QStringLiteral("temp")));
    // This succeeds only while no temp folder exists, so it also confirms that opening and editing
    // an account cache nothing. The blocker has to be in place before Update, which would
    // otherwise create the folder.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ThrownError error = errorOf([&] { ds->Update(); });
    // The operator gets the same error as for a failed database write, and since caching comes
    // first, no table has been touched.
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsErrorDbUpdate));
    QCOMPARE(error.text, QStringLiteral("Unable to save changes to database."));
    QCOMPARE(count(QStringLiteral("tblSystem"), QStringLiteral("\"TimeOffset\" = -5")), 0);
    verifyEditsPending(*ds);
}

void tst_KorvelDataSourceUpdate::restoreFailureIsReported()
{
    auto ds = open();
    editAccount(*ds);
    RecordSet *sensors = ds->Sensor();
    // Two things have to go wrong here: a second sensor 2 makes the save fail, and the missing
    // cache leaves nothing to restore from. A save that succeeds would not need the cache.
    sensors->addNew(); // the save fails late
    sensors->setValue(QStringLiteral("AccountId"), m_accountId);
    sensors->setValue(QStringLiteral("SensorNumber"), 2);
    // The cache files vanish while the save runs.
    QTimer::singleShot(0, this, [&] {
        for (const QString &folder : cacheFolders())
            QDir(m_home->filePath(QStringLiteral("temp/") + folder)).removeRecursively();
    });

    const ThrownError error = errorOf([&] { ds->Update(); });
    // The restore error takes the place of the save error. The record sets are not checked
    // afterwards, since without the cache their edits are not promised; the table must still be
    // unchanged.
    QCOMPARE(error.number, 31);
    QCOMPARE(error.text, QStringLiteral("Error restoring data"));
    QCOMPARE(count(QStringLiteral("tblSystem"), QStringLiteral("\"TimeOffset\" = -5")), 0);
}

void tst_KorvelDataSourceUpdate::aSaveStartedDuringASaveIsRefused()
{
    auto ds = open();
    editAccount(*ds);
    RecordSet *sensors = ds->Sensor();
    sensors->addNew(); // makes the first save fail late, after the second was tried
    sensors->setValue(QStringLiteral("AccountId"), m_accountId);
    sensors->setValue(QStringLiteral("SensorNumber"), 2);
    // The operator presses Save again while the first save lets events run.
    ThrownError nested { -1, -1, {} };
    // A zero timer fires only when events are processed, so this runs inside the Update below.
    // Nested starts at -1 so that a timer that never fired is not mistaken for a save that ended
    // without error, which gives 0.
    QTimer::singleShot(0, this, [&] { nested = errorOf([&] { ds->Update(); }); });

    const ThrownError error = errorOf([&] { ds->Update(); });

    // Both calls end with the same code for different reasons: the inner one is refused because a
    // save is running, the outer one fails on the duplicate sensor 2.
    QCOMPARE(nested.code, qint32(KorvelDataSource::kdsErrorDbUpdate));
    QCOMPARE(error.code, qint32(KorvelDataSource::kdsErrorDbUpdate));
    verifyEditsPending(*ds); // the first save's cache was not overwritten half way
    // The row added before the failed save must have come back as New. With a free number it no
    // longer collides, and the last Update also shows that the refusal does not outlast the first
    // save.
    QVERIFY(sensors->find(
        [](const RecordSet::Row &row) { return row.status() == RecordSet::RowStatus::New; }, true));
    sensors->setValue(QStringLiteral("SensorNumber"), 902);
    ds->Update();
    QCOMPARE(count(QStringLiteral("tblCustomer"), QStringLiteral("\"BusinessName\" = 'Edited Ltd'")), 1);
}

void tst_KorvelDataSourceUpdate::eachDataSourceCachesInItsOwnFolder()
{
    // The editor and the print form of one program, on one account.
    auto editor = open();
    auto printForm = open();
    editor->Sensor()->setValue(QStringLiteral("Floor"), 21);
    editor->Update();
    // The folder stays after a successful save and goes only with its data source. The size is
    // checked first because constFirst needs an entry.
    QCOMPARE(cacheFolders().size(), 1);
    const QString editorFolder = cacheFolders().constFirst();
    const QStringList editorFiles
        = QDir(m_home->filePath(QStringLiteral("temp/") + editorFolder)).entryList(QDir::Files, QDir::Name);
    // Only the sensor was edited, yet three files exist: the cache covers the groups the data
    // source holds, not just the changed ones.
    QCOMPARE(editorFiles, (QStringList { "1", "2", "3" })); // Customer, System, Sensor

    // Opens a group so that the second data source has something to cache; no edit is needed for
    // it to get a folder.
    printForm->Partition();
    printForm->Update();
    QCOMPARE(cacheFolders().size(), 2);
    // Destroying one data source removes its own folder and nothing else. With a shared folder the
    // editor's files would vanish or be replaced here, and a failed save in the editor could not
    // be restored.
    printForm.reset();
    QCOMPARE(cacheFolders(), QStringList { editorFolder });
    QCOMPARE(
        QDir(m_home->filePath(QStringLiteral("temp/") + editorFolder)).entryList(QDir::Files, QDir::Name),
        editorFiles);

    // With the last data source gone, temp holds no cache folder.
    editor.reset();
    QCOMPARE(cacheFolders(), QStringList());
}

QTEST_MAIN(tst_KorvelDataSourceUpdate)
#include "tst_KorvelDataSourceUpdate.moc"
