/*
 * Runs a keyed collection of one account's record sets against a real database in a temporary
 * home, checking what it accepts, how it fails and how it caches to disk. init() gives each test,
 * and each data row, a new home and database with two accounts, and configured() supplies a
 * collection ready for add(). The cache tests follow the data from add() through cache2Files()
 * into numbered files under temp/ and back through restoreFromCacheFiles(). The last test starts
 * helper processes and kills one to see that abandoned folders are removed while those of running
 * instances stay. After every test cleanup() fails if a message box was shown.
 */
#include "AccountFixture.h"
#include "controls/datasource/AccountCacheFolder.h"
#include "controls/datasource/PanelRecordSets.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "support/ThrownError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

namespace
{

// Masking with 07777 drops the file type bits, so the result compares directly with an octal such
// as 0700. A path that cannot be read gives -1, which equals no mode, so the caller's comparison
// fails instead of passing by accident.
int modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

class tst_PanelRecordSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void accountIdRules_data();
    void accountIdRules();
    void connectionIsFixedOnceFilled();
    void addNeedsConfiguration();
    void addOpensTheAccountsRowsUnderItsKey();
    void addFailures_data();
    void addFailures();
    void cacheWritesEveryRowOfEveryRecordSet();
    void cacheEmptiesEarlierFiles();
    void restoreBringsBackPendingChangesAndTheyStillSave();
    void restoreWithoutCacheFails();
    void destructionRemovesTheCacheFolder();
    void foldersOfAKilledRunAreRemoved_data();
    void foldersOfAKilledRunAreRemoved();

private:
    std::unique_ptr<PanelRecordSets> configured();
    // A helper process that caches the account (mode "hold" or "repeat");
    // returns the folder it printed.
    QString startCachingChild(QProcess &child, const QString &mode);
    QStringList cacheFolders() const;

    std::unique_ptr<ScriptedMessageBoxService> m_boxes; // no box may wait for an answer
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    // The id that AccountFixture::create() gave the first account in init(); a new one is fetched
    // for each test because the database is new as well.
    qint32 m_accountId = 0;
};

void tst_PanelRecordSets::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_PanelRecordSets::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // The home has to exist before the database, whose constructor takes a reference to it;
    // cleanup() releases the two in the opposite order.
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_accountId = AccountFixture::create(m_db->connection(), QStringLiteral("00001234"));
    AccountFixture::create(m_db->connection(), QStringLiteral("00005678")); // must stay out of sight
}

void tst_PanelRecordSets::cleanup()
{
    // The texts are copied out because the service is already gone when they are compared.
    // Comparing with an empty list makes a box that nobody expected fail the test that raised it.
    const QStringList boxes = m_boxes->texts();
    m_boxes.reset();
    QCOMPARE(boxes, QStringList());
    m_db.reset();
    m_home.reset();
}

// Sets both properties before the caller can add anything: add() raises error 27 if either is
// missing, and both setters raise 26 once the collection holds a record set.
std::unique_ptr<PanelRecordSets> tst_PanelRecordSets::configured()
{
    auto sets = std::make_unique<PanelRecordSets>();
    sets->setAccountId(m_accountId);
    sets->setConnection(m_db->connection());
    return sets;
}

void tst_PanelRecordSets::accountIdRules_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("afterAdd");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << false << 25 << "Invalid AccountId(<=0).";
    QTest::newRow("negative") << -1 << false << 25 << "Invalid AccountId(<=0).";
    // The -2 is never passed to the setter. With afterAdd true the test replaces it by
    // m_accountId, which is not known here because init() runs later, for each row. The row shows
    // that a filled collection refuses even the value it already has.
    QTest::newRow("same value once filled")
        << -2 << true << 26 << "AccountId is a read only property - collection contains records.";
}

void tst_PanelRecordSets::accountIdRules()
{
    QFETCH(int, value);
    QFETCH(bool, afterAdd);
    QFETCH(int, number);
    QFETCH(QString, text);
    auto sets = configured();
    if (afterAdd) {
        sets->add(QStringLiteral("tblSensor"));
        value = m_accountId;
    }
    // errorOf() runs the call and hands back the number and text of what it threw, so a refusal
    // can be compared like any other value.
    const ThrownError error = errorOf([&] { sets->setAccountId(value); });
    QCOMPARE(error.number, number);
    QCOMPARE(error.text, text);
    // A refused value must leave the id set by configured() untouched.
    QCOMPARE(sets->accountId(), m_accountId);
}

void tst_PanelRecordSets::connectionIsFixedOnceFilled()
{
    auto sets = configured();
    sets->add(QStringLiteral("tblSensor"));
    const ThrownError error = errorOf([&] { sets->setConnection(m_db->openConnection()); });
    // The number is the same 26 as for the account id, so only the text tells which property was
    // refused.
    QCOMPARE(error.number, 26);
    QCOMPARE(error.text, QStringLiteral("Connection is a read only property - collection contains records."));
}

void tst_PanelRecordSets::addNeedsConfiguration()
{
    // Leaves out one half of the configuration at a time; either gap alone has to stop add() with
    // 27.
    PanelRecordSets noAccount;
    noAccount.setConnection(m_db->connection());
    ThrownError error = errorOf([&] { noAccount.add(QStringLiteral("tblSensor")); });
    QCOMPARE(error.number, 27);
    QCOMPARE(error.text, QStringLiteral("Connection property or AccountId not set."));

    PanelRecordSets noConnection;
    noConnection.setAccountId(m_accountId);
    QCOMPARE(errorOf([&] { noConnection.add(QStringLiteral("tblSensor")); }).number, 27);

    // A null record set is refused with 27 too, so the text is what separates it from missing
    // configuration. The count below covers both failed calls on this collection: neither may
    // leave an entry behind.
    error = errorOf([&] { noConnection.addRecordSet(nullptr, QStringLiteral("x")); });
    QCOMPARE(error.number, 27);
    QCOMPARE(error.text, QStringLiteral("Cann't add uninitialized recordset."));
    QCOMPARE(noConnection.recordSetCount(), 0);
}

void tst_PanelRecordSets::addOpensTheAccountsRowsUnderItsKey()
{
    auto sets = configured();
    RecordSet *sensors = sets->add(QStringLiteral("tblSensor"));
    // Without a second argument the record set is filed under its table name, as tblSensor is
    // above; with one, that key replaces the table name.
    RecordSet *holidays = sets->add(QStringLiteral("tblHoliday"), QStringLiteral("mine"));
    QCOMPARE(sets->recordSet(QStringLiteral("tblSensor")), sensors);
    QCOMPARE(sets->recordSet(QStringLiteral("mine")), holidays);
    // The list has to follow the order of the add() calls; cache2Files() numbers its files in that
    // order.
    QCOMPARE(sets->recordSets(), (QList<RecordSet *> { sensors, holidays }));
    // rowCount() is what the fixture creates for one account, so rows of the second account from
    // init() would make this count too high. The loop then checks the owner of each row.
    QCOMPARE(sensors->recordCount(), AccountFixture::rowCount(QStringLiteral("tblSensor")));
    for (sensors->moveFirst(); !sensors->isEOF(); sensors->moveNext())
        QCOMPARE(sensors->value(QStringLiteral("AccountId")).toInt(), m_accountId);

    sets->remove(QStringLiteral("tblSensor"));
    QCOMPARE(sets->recordSets(), QList<RecordSet *> { holidays });
    QVERIFY(sensors->isOpen()); // taken out, not closed
}

void tst_PanelRecordSets::addFailures_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("no name") << QString() << 28 << "A table name must be specified";
    // A missing name has its own number, 28. A name that cannot be opened gives 29 with the table
    // in the text, whether it was never there or has been dropped.
    QTest::newRow("unknown table") << "tblNothing" << 29 << "Error opening tblNothing table.";
    QTest::newRow("dropped table") << "tblLED" << 29 << "Error opening tblLED table.";
}

void tst_PanelRecordSets::addFailures()
{
    QFETCH(QString, table);
    QFETCH(int, number);
    QFETCH(QString, text);
    // Dropped for every data row, though only the last one asks for it. The other rows do not use
    // the table, and the next init() builds a new database.
    m_db->connection().exec(QStringLiteral("DROP TABLE \"tblLED\""));
    auto sets = configured();
    const ThrownError error = errorOf([&] { sets->add(table); });
    QCOMPARE(error.number, number);
    QCOMPARE(error.text, text);
    QCOMPARE(sets->recordSetCount(), 0);
}

void tst_PanelRecordSets::cacheWritesEveryRowOfEveryRecordSet()
{
    auto sets = configured();
    sets->add(QStringLiteral("tblPartition"));
    RecordSet *sensors = sets->add(QStringLiteral("tblSensor"));
    sets->add(QStringLiteral("tblSchedule"));
    // The filter leaves only sensor 2 visible. Caching must still write all rows and must leave
    // the filter on, which the counts after cache2Files() check from both sides.
    sensors->setFilter(
        [](const RecordSet::Row &row) { return row.value(QStringLiteral("SensorNumber")).toInt() == 2; });
    QCOMPARE(sensors->recordCount(), 1);

    sets->cache2Files();

    const QDir folder(sets->cacheFolder());
    // Compares the parent of the cache folder with temp/, so the folder has to lie directly in it
    // and not deeper.
    QCOMPARE(QFileInfo(folder.path()).dir().path(), QDir(m_home->filePath(QStringLiteral("temp"))).path());
    // Files are numbered from 1 in the order of add(): tblPartition is 1, tblSensor 2 and
    // tblSchedule 3. QDir::Files without QDir::Hidden skips dot files, so only visible names count
    // here.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), (QStringList { "1", "2", "3" }));
    // Folders are open to their owner alone (0700) and the files are readable and writable by the
    // owner alone (0600), since they hold account data.
    QCOMPARE(modeOf(m_home->filePath(QStringLiteral("temp"))), 0700);
    QCOMPARE(modeOf(folder.path()), 0700);
    for (const QString &name : folder.entryList(QDir::Files))
        QCOMPARE(modeOf(folder.filePath(name)), 0600);
    QCOMPARE(sensors->recordCount(), 1); // still filtered

    // Opens file 2 in a separate record set without a filter, so its count shows what was written
    // and not what sensors displays.
    RecordSet copy;
    copy.openFile(folder.filePath(QStringLiteral("2")));
    QCOMPARE(copy.recordCount(), AccountFixture::rowCount(QStringLiteral("tblSensor")));
}

void tst_PanelRecordSets::cacheEmptiesEarlierFiles()
{
    auto sets = configured();
    sets->add(QStringLiteral("tblSensor"));
    sets->add(QStringLiteral("tblHoliday"));
    sets->cache2Files();
    const QDir folder(sets->cacheFolder());
    // Two record sets only produce 1 and 2, so a file 7 is never overwritten. It can disappear
    // only if the second cache2Files() empties the folder first.
    QFile stale(folder.filePath(QStringLiteral("7")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    sets->cache2Files();
    // The path was taken before the second call, so this also requires that caching again reuses
    // the same folder.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), (QStringList { "1", "2" }));
}

void tst_PanelRecordSets::restoreBringsBackPendingChangesAndTheyStillSave()
{
    auto sets = configured();
    RecordSet *sensors = sets->add(QStringLiteral("tblSensor"));
    // The sort decides which rows the next steps hit: moveFirst() lands on sensor 1, which is
    // edited, and moveNext() on sensor 2, which is deleted. The queries at the end rely on those
    // numbers.
    sensors->setSort(QStringLiteral("SensorNumber ASC"));
    sensors->moveFirst();
    sensors->setValue(QStringLiteral("Floor"), 77); // edited row
    sensors->moveNext();
    sensors->deleteRecord(); // deleted row
    sensors->addNew(); // added row
    sensors->setValue(QStringLiteral("AccountId"), m_accountId);
    sensors->setValue(QStringLiteral("SensorNumber"), 900);
    sensors->setValue(QStringLiteral("Floor"), 9);
    // Hides the row just added, whose Floor is 9, so the cache has to carry a pending row that is
    // not visible when it is written.
    sensors->setFilter(
        [](const RecordSet::Row &row) { return row.value(QStringLiteral("Floor")).toInt() != 9; });
    const int visible = sensors->recordCount();

    sets->cache2Files();
    // What a save that got half way does to the record set: it looks saved.
    sensors->cancelBatch();
    // Proves that the pending changes are really gone from memory; whatever shows up after the
    // restore must have come from the file.
    QVERIFY(!sensors->hasPendingChanges());

    sets->restoreFromCacheFiles();
    // The pointer must stay the same, because code that holds it from add() goes on using it after
    // a restore.
    QCOMPARE(sets->recordSet(QStringLiteral("tblSensor")), sensors); // reopened in place
    QVERIFY(sensors->hasPendingChanges());
    QCOMPARE(sensors->recordCount(), visible); // the filter still applies
    QCOMPARE(sensors->sort(), QStringLiteral("SensorNumber ASC"));
    sensors->clearFilter();
    // One row deleted and one added cancel out, so without the filter the total equals the
    // fixture's count again.
    QCOMPARE(sensors->recordCount(), AccountFixture::rowCount(QStringLiteral("tblSensor")));
    sensors->moveFirst();
    QCOMPARE(sensors->status(), RecordSet::RowStatus::Modified);
    QCOMPARE(sensors->value(QStringLiteral("Floor")).toInt(), 77);

    DbTransaction transaction(m_db->connection());
    sensors->updateBatch();
    transaction.commit();
    DbConnection &db = m_db->connection();
    // The condition is appended after the account id, so sensors of the other account with the
    // same numbers are not counted. The queries read the table itself, after the commit, and not
    // the record set.
    const auto count = [&](const QString &where) {
        return db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblSensor\" WHERE \"AccountId\" = ? AND ") + where,
                { m_accountId })
            .toInt();
    };
    QCOMPARE(count(QStringLiteral("\"SensorNumber\" = 1 AND \"Floor\" = 77")), 1);
    QCOMPARE(count(QStringLiteral("\"SensorNumber\" = 2")), 0);
    QCOMPARE(count(QStringLiteral("\"SensorNumber\" = 900 AND \"Floor\" = 9")), 1);
}

void tst_PanelRecordSets::restoreWithoutCacheFails()
{
    auto sets = configured();
    sets->add(QStringLiteral("tblSensor"));
    // The collection is filled but cache2Files() was never called, so there is nothing to read
    // back and the restore has to report 31.
    const ThrownError error = errorOf([&] { sets->restoreFromCacheFiles(); });
    QCOMPARE(error.number, 31);
    QCOMPARE(error.text, QStringLiteral("Error restoring data"));
}

void tst_PanelRecordSets::destructionRemovesTheCacheFolder()
{
    auto first = configured();
    auto second = configured();
    first->add(QStringLiteral("tblSensor"));
    second->add(QStringLiteral("tblSensor"));
    first->cache2Files();
    second->cache2Files();
    const QString firstFolder = first->cacheFolder();
    const QString secondFolder = second->cacheFolder();
    // Both collections hold the same account in the same process, so the folder name cannot depend
    // on the account alone. Were it shared, destroying the first would take the second's file with
    // it.
    QVERIFY(firstFolder != secondFolder);

    first.reset();
    QVERIFY(!QFileInfo::exists(firstFolder));
    QVERIFY(QFileInfo::exists(QDir(secondFolder).filePath(QStringLiteral("1"))));
}

QString tst_PanelRecordSets::startCachingChild(QProcess &child, const QString &mode)
{
    child.setProgram(QStringLiteral(DATASOURCE_CACHE_CHILD));
    child.setArguments({ m_db->udlPath(), QString::number(m_accountId), mode });
    // The helper's error output goes to the test's own, which leaves its standard output for the
    // folder line read below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    // Waits up to 60 seconds for a complete line or for the helper to end. canReadLine() is asked
    // again because the helper may end without printing; the caller then gets an empty string and
    // fails with its own message.
    if (!QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 60000)
        || !child.canReadLine())
        return {};
    return QFile::decodeName(child.readLine().trimmed());
}

// Hidden folders are included so that a leftover with a dot name would not go unnoticed. Sorting
// by name lets the result be compared with a sorted list of expected names.
QStringList tst_PanelRecordSets::cacheFolders() const
{
    return QDir(m_home->filePath(QStringLiteral("temp")))
        .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void tst_PanelRecordSets::foldersOfAKilledRunAreRemoved_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("sweep"); // what removes the leftovers
    QTest::newRow("killed holding its cache, then the next caching") << "hold"
                                                                     << "caching";
    QTest::newRow("killed holding its cache, then the next release") << "hold"
                                                                     << "release";
    // This row calls AccountCacheFolder::removeLeftovers() directly and can therefore check the
    // number of folders removed as well.
    QTest::newRow("killed holding its cache, then KorvelDL's start") << "hold"
                                                                     << "start";
    QTest::newRow("killed while caching, then the next caching") << "repeat"
                                                                 << "caching";
}

void tst_PanelRecordSets::foldersOfAKilledRunAreRemoved()
{
    QFETCH(QString, mode);
    QFETCH(QString, sweep);

    // Another instance that keeps running, and one that is killed.
    QProcess live;
    // This helper stays alive through the sweep; its folder must survive, which shows that a sweep
    // tells running owners from dead ones.
    const QString liveFolder = startCachingChild(live, QStringLiteral("hold"));
    QVERIFY2(!liveFolder.isEmpty(), "the live instance did not cache");
    QProcess killed;
    const QString killedFolder = startCachingChild(killed, mode);
    QVERIFY2(!killedFolder.isEmpty(), "the instance to kill did not cache");
    QCOMPARE(QDir(killedFolder).entryList(QDir::Files, QDir::Name), (QStringList { "1", "2" }));
    // SIGKILL cannot be caught, so no destructor runs in the helper and its folder stays behind,
    // as the check below confirms.
    killed.kill(); // SIGKILL
    QVERIFY(killed.waitForFinished(-1));
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(killedFolder)); // nothing of the killed run removed it
    // What an earlier version left: a cache folder without an owner file;
    // and things in temp/ that are not cache folders.
    const QString temp = m_home->filePath(QStringLiteral("temp"));
    // The subfolder makes this leftover non-empty, so removing it has to be recursive. The notes
    // folder lacks the account- prefix, and account-list.txt has it but is a file; both must stay.
    QVERIFY(QDir(temp).mkpath(QStringLiteral("account-before/sub")));
    QVERIFY(QDir(temp).mkpath(QStringLiteral("notes")));
    QFile other(QDir(temp).filePath(QStringLiteral("account-list.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    // Declared outside the branches so that the collection, and with it its cache folder, still
    // exists when the folders are compared.
    std::unique_ptr<PanelRecordSets> mine;
    if (sweep == QLatin1String("caching")) {
        mine = configured();
        mine->add(QStringLiteral("tblSensor"));
        mine->cache2Files();
    } else if (sweep == QLatin1String("release")) {
        // Destroying the collection is enough to trigger the sweep, even though it held no record
        // set and had no folder of its own.
        configured().reset(); // a collection that never cached
    } else {
        QCOMPARE(AccountCacheFolder::removeLeftovers(), 2); // the killed run's and the earlier version's
    }

    // What may remain is the live helper's folder, notes and, after the caching sweep, the folder
    // of this collection. The generated names vary from run to run, hence the sort before
    // comparing.
    QStringList expected { QFileInfo(liveFolder).fileName(), QStringLiteral("notes") };
    if (mine)
        expected << QFileInfo(mine->cacheFolder()).fileName();
    expected.sort();
    QCOMPARE(cacheFolders(), expected);
    QCOMPARE(QDir(liveFolder).entryList(QDir::Files, QDir::Name), (QStringList { "1", "2" }));
    QVERIFY(QFileInfo::exists(other.fileName()));
    QCOMPARE(modeOf(temp), 0700);

    // The live instance removes its own folder when it ends.
    live.closeWriteChannel();
    QVERIFY(live.waitForFinished(-1));
    QCOMPARE(live.exitStatus(), QProcess::NormalExit);
    QCOMPARE(live.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(liveFolder));
}

QTEST_MAIN(tst_PanelRecordSets)
#include "tst_PanelRecordSets.moc"
