/*
 * Runs group transfers against a simulated panel and a test database and checks what each side
 * holds afterwards. A job record tells each transfer the direction per group, 0 for upload and 1
 * for download, and the transfer turns panel elements into table rows or rows into elements. One
 * test goes from panel to account to a second panel and compares bytes; another goes from account
 * to panel and back and compares rows. The panel's memory and the transfer's limits have to come
 * from the same Counts, and the statement queue is shared by the transfers of a test.
 */
#include "CarriedValues.h"
#include "ProgrammingPanel.h"
#include "server/groups/GroupsSetup.h"
#include "server/groups/PanelGroupTransfer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QtTest>

using namespace GroupTestAccount;
using namespace ProgrammingPanel;

namespace
{
// Ties the two names of a group together: simGroup is the key for SimRecordGroup::find, jobColumn
// the key in the mode map that createJob turns into a job.
struct GroupInfo {
    const char *simGroup;
    const char *jobColumn;
};

// Accessory and BusText share AccessoryTransferMode, so the twelve entries give eleven distinct
// columns. The maps built from this list insert that key twice with the same value, which does no
// harm as long as both get the same direction.
const GroupInfo kGroups[] = {
    { "MenuOutput", "MenuOutputTransferMode" },
    { "Schedule", "ScheduleTransferMode" },
    { "EventMask", "EventMaskTransferMode" },
    { "AlarmPriority", "AlarmPriorityTransferMode" },
    { "Holiday", "HolidayTransferMode" },
    { "Led", "LEDTransferMode" },
    { "Authority", "ProgramAuthorityTransferMode" },
    { "Accessory", "AccessoryTransferMode" },
    { "BusText", "AccessoryTransferMode" },
    { "Action", "ActionTransferMode" },
    { "Output", "ProgramOutputTransferMode" },
    { "FixedOutput", "FixedOutputsTransferMode" },
};

// Tables that downloadThenUploadKeepsTheRows copies before the transfers and compares after them.
// A table added here needs at least one row in the account under test, because an empty expected
// list fails the test.
const char *const kTables[] = { "tblMenuOutputControl", "tblSchedule", "tblEventReportingMask",
    "tblEventAlarmPriority", "tblHoliday", "tblLED", "tblAuthorityLevels", "tblAccessoryModules",
    "tblBusModuleText", "tblAction", "tblOutputStatement", "tblOutputConditions", "tblFixedOutputs" };

} // namespace

class tst_ProgrammingGroupSteps : public QObject
{
    Q_OBJECT

private:
    // The database is built inside the home, so the home has to exist first and go last; the
    // declaration order gives that too if cleanup is not reached.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CapturedLog> m_log;
    QueuedSqlList m_queue;
    // Kept as a member so that the limits handed to a transfer still exist after transfer() has
    // returned. Each call of transfer() overwrites them.
    PanelLimits m_limits;

    // Makes a transfer that uses the test's connection and queue. The limits are derived from
    // counts on each call, so a caller must pass the counts it also used for the simulated panel.
    // The job is moved in; callers create a new one per transfer, since the direction is part of
    // it.
    std::unique_ptr<GroupTransfer> transfer(
        int revision, qint32 accountId, std::shared_ptr<RecordSet> job, int bufferSize, const Counts &counts)
    {
        m_limits = limitsOf(counts);
        return PanelCall::attachedTransfer(
            revision, m_db->connection(), accountId, std::move(job), m_limits, m_queue, bufferSize);
    }

    int run(PanelCall &call, GroupTransfer &t, int direction) { return call.runAndUpdate(t, direction); }

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        Groups::install();
    }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        m_log = std::make_unique<CapturedLog>();
        // The queue is not created anew like the other members, so statements left by a test that
        // stopped early would otherwise be written into the next test's database.
        m_queue.clear();
    }

    void cleanup()
    {
        // Reverse of the order in init: the database has to be closed before the home it lies in
        // goes away.
        m_log.reset();
        m_db.reset();
        m_home.reset();
    }

    // The expected lists differ in two ways. The uploads also hold AccessoryDependentGroup and
    // HistoryGroup, which the downloads lack, and the revision picks the variant of a class, such
    // as EventMaskGroup, EventMaskGroup13 or EventMaskGroup16. LedGroup appears with revision 6
    // alone.
    void groupListHoldsEveryGroupInOrder_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("names");
        // The first eight names, which both 1.6 lists share. They part at the ninth, where the
        // upload has AccessoryDependentGroup and the download goes straight on to
        // BusModuleTextGroup.
        const QStringList common16 { "MenuOutputGroup", "ScheduleGroup16", "EventMaskGroup16",
            "AlarmPriorityGroup", "HolidayGroup", "LedGroup", "ProgAuthorityGroup", "AccessoryGroup" };
        QTest::newRow("1.6 upload") << 6 << 0
                                    << common16
                + QStringList { "AccessoryDependentGroup", "BusModuleTextGroup", "ActionGroup16",
                      "OutputGroup", "FixedOutputGroup", "HistoryGroup" };
        QTest::newRow("1.6 download") << 6 << 1
                                      << common16
                + QStringList { "BusModuleTextGroup", "ActionGroup16", "OutputGroup", "FixedOutputGroup" };
        QTest::newRow("1.4 upload") << 4 << 0
                                    << QStringList { "MenuOutputGroup", "ScheduleGroup", "EventMaskGroup13",
                                           "AlarmPriorityGroup", "HolidayGroup", "ProgAuthorityGroup",
                                           "AccessoryGroup", "AccessoryDependentGroup", "BusModuleTextGroup",
                                           "ActionGroup", "OutputGroup", "FixedOutputGroup", "HistoryGroup" };
        QTest::newRow("1.1 download")
            << 2 << 1
            << QStringList { "MenuOutputGroup", "ScheduleGroup", "EventMaskGroup", "AlarmPriorityGroup",
                   "HolidayGroup", "ProgAuthorityGroup", "AccessoryGroup", "BusModuleTextGroup",
                   "ActionGroup", "OutputGroup", "FixedOutputGroup" };
    }

    void groupListHoldsEveryGroupInOrder()
    {
        QFETCH(int, revision);
        QFETCH(int, direction);
        QFETCH(QStringList, names);
        const qint32 account = createEmpty(m_db->connection(), QStringLiteral("00000042"));
        // Sets each mode column to the direction under test, so that no group is missing from the
        // list merely because its own mode was left unset. History has no entry in kGroups and is
        // added by hand.
        QMap<QString, int> modes;
        for (const GroupInfo &g : kGroups)
            modes.insert(QString::fromLatin1(g.jobColumn), direction);
        modes.insert(QStringLiteral("HistoryTransferMode"), direction);
        auto t = transfer(revision, account, createJob(m_db->connection(), account, modes), 256, Counts());
        QVERIFY(t->Start(direction));
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 1);
        // The cast is unchecked: it relies on attachedTransfer returning an object derived from
        // PanelGroupTransfer. QCOMPARE on the lists checks the order as well as the names.
        QCOMPARE(static_cast<PanelGroupTransfer &>(*t).groupNames(), names);
    }

    // Upload into an empty account, then download that account into a blank
    // panel: every element of the group comes back as the first panel held it.
    void uploadThenDownloadReproducesThePanel_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("bufferSize");
        // Eleven groups with three revisions and two buffer sizes give 66 rows, and Led, with
        // revision 6 alone, adds two: 68 in all. The small buffer makes a group spread its
        // elements over more requests.
        for (const GroupInfo &g : kGroups) {
            for (int revision : { 2, 4, 6 }) {
                if (QLatin1String(g.simGroup) == QLatin1String("Led") && revision < 6)
                    continue;
                for (int size : { 100, 8192 })
                    QTest::addRow("%s rev %d buffer %d", g.simGroup, revision, size)
                        << QString::fromLatin1(g.simGroup) << revision << size;
            }
        }
    }

    void uploadThenDownloadReproducesThePanel()
    {
        QFETCH(QString, group);
        QFETCH(int, revision);
        QFETCH(int, bufferSize);
        QString jobColumn;
        // Only this column goes into the job, so the transfer is told to move just what that mode
        // covers. The group name comes from kGroups, so a match is certain.
        for (const GroupInfo &g : kGroups)
            if (group == QLatin1String(g.simGroup))
                jobColumn = QString::fromLatin1(g.jobColumn);
        const SimRecordGroup &simGroup = *SimRecordGroup::find(group);
        const Counts counts;
        PanelMemory first = memoryOf(counts);
        simGroup.fill(first, revision, 7);

        DbConnection &db = m_db->connection();
        const qint32 account = createEmpty(db, QStringLiteral("00000042"));
        {
            // The block ends the first call and its transfer before the second panel is connected.
            // What passes between the two halves is the account in the database.
            PanelCall call;
            QVERIFY(call.connect());
            load(*call.sim, first);
            auto t = transfer(
                revision, account, createJob(db, account, { { jobColumn, 0 } }), bufferSize, counts);
            QCOMPARE(run(call, *t, GroupTransfer::Upload), 1);
            // Status 1 alone is not enough: an error that was logged but did not stop the transfer
            // must fail the test too, and its text is shown.
            QVERIFY2(m_log->rows().isEmpty(), qPrintable(m_log->rows().join(u'\n')));
            // A request longer than the negotiated buffer would not fit the panel, so the sizes
            // recorded during the call are checked one by one.
            for (int size : std::as_const(call.requestSizes))
                QVERIFY(size <= bufferSize);
        }

        PanelCall second;
        QVERIFY(second.connect());
        // This panel has the same counts but was not filled, so the programmed bytes found in it
        // later must have come out of the account.
        load(*second.sim, memoryOf(counts));
        auto t
            = transfer(revision, account, createJob(db, account, { { jobColumn, 1 } }), bufferSize, counts);
        QCOMPARE(run(second, *t, GroupTransfer::Download), 1);
        QVERIFY2(m_log->rows().isEmpty(), qPrintable(m_log->rows().join(u'\n')));
        for (int size : std::as_const(second.requestSizes))
            QVERIFY(size <= bufferSize);
        const auto was = simGroup.snapshot(first, revision);
        QVERIFY(!was.isEmpty());
        // Counts the elements that held bytes. A missing element is read as an empty array below,
        // which equals an empty expected one, so a group filled with nothing but empty elements
        // would pass without having tested anything.
        int programmed = 0;
        for (auto it = was.cbegin(); it != was.cend(); ++it) {
            const QByteArray now = second.sim->element(it.key()).value_or(QByteArray());
            programmed += it.value().isEmpty() ? 0 : 1;
            QVERIFY2(now == it.value(),
                qPrintable(QStringLiteral("%1: %2 became %3")
                               .arg(describe(it.key()), QString::fromLatin1(it.value().toHex()),
                                   QString::fromLatin1(now.toHex()))));
        }
        QVERIFY(programmed > 0);
    }

    // A filled account downloaded into a panel and uploaded back keeps its
    // rows and the operators' Notes; what the panel's records do not carry
    // comes back as their bytes make it.
    void downloadThenUploadKeepsTheRows_data()
    {
        QTest::addColumn<int>("bufferSize");
        QTest::newRow("100 bytes") << 100;
        QTest::newRow("8 KB") << 8192;
    }

    void downloadThenUploadKeepsTheRows()
    {
        QFETCH(int, bufferSize);
        DbConnection &db = m_db->connection();
        const AccountFixture::Limits limits = AccountFixture::typical();
        const qint32 account = AccountFixture::create(db, QStringLiteral("00004321"), limits);
        EventMaskRows::layOut(db, account, limits.partitions);
        // Sizes the panel like the fixture's account. With fewer slots than rows, some rows would
        // have no place in the panel and could not come back from it.
        Counts counts;
        counts.partitions = limits.partitions;
        counts.accessCodes = limits.accessCodes;
        counts.busModules = limits.busModules;
        counts.cards = limits.docketts;
        counts.busTexts = limits.busModuleTexts;
        counts.schedules = limits.schedules;
        counts.outputs = limits.outputStatements;
        counts.holidayLists = limits.holidayLists;
        counts.holidaysPerList = limits.holidaysPerList;
        counts.leds = limits.leds;
        // Alarm priorities: every specific type of every partition.
        {
            const TableDef *def = TableCatalog::table(QStringLiteral("tblEventAlarmPriority"));
            for (int p = 1; p <= limits.partitions; ++p)
                for (int s = limits.alarmSpecificTypes; s < 39; ++s)
                    db.exec(
                        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
                            .arg(q(def->name), q(QStringLiteral("AccountId")),
                                q(QStringLiteral("PartitionNumber")), q(QStringLiteral("SpecificType")),
                                q(QStringLiteral("NotAbortable")), q(QStringLiteral("ReportingDelay")),
                                q(QStringLiteral("Priority"))),
                        { account, p, s, s % 2 ? -1 : 0, s % 4, s % 16 });
        }
        QMap<QString, int> down;
        QMap<QString, int> up;
        for (const GroupInfo &g : kGroups) {
            down.insert(QString::fromLatin1(g.jobColumn), 1);
            up.insert(QString::fromLatin1(g.jobColumn), 0);
        }
        // Taken after the inserts above, so that the added alarm rows are expected too, and before
        // the transfers, since the upload writes to these tables.
        QMap<QString, QList<QVariantMap>> before;
        for (const char *table : kTables)
            before.insert(QString::fromLatin1(table), rows(db, QString::fromLatin1(table), account));

        // One call serves both transfers: the upload has to read the memory that the download has
        // just programmed.
        PanelCall call;
        QVERIFY(call.connect());
        load(*call.sim, memoryOf(counts));
        {
            auto t = transfer(6, account, createJob(db, account, down), bufferSize, counts);
            QCOMPARE(run(call, *t, GroupTransfer::Download), 1);
        }
        {
            auto t = transfer(6, account, createJob(db, account, up), bufferSize, counts);
            QCOMPARE(run(call, *t, GroupTransfer::Upload), 1);
        }
        QVERIFY2(m_log->rows().isEmpty(), qPrintable(m_log->rows().join(u'\n')));

        for (const char *name : kTables) {
            const QString table = QString::fromLatin1(name);
            const TableDef *def = TableCatalog::table(table);
            QList<QVariantMap> expected = before.value(table);
            // Access codes below the partition count + 2 have no action slot.
            if (table == QLatin1String("tblAction"))
                expected.removeIf([&](const QVariantMap &r) {
                    // Example: with 8 partitions, the rows of object type 1 with numbers 0 to 9
                    // are dropped, and number 10 is the first to be compared.
                    return r.value(QStringLiteral("ObjectType")).toInt() == 1
                        && r.value(QStringLiteral("ObjectNumber")).toInt() < counts.partitions + 2;
                });
            const QList<QVariantMap> after = rows(db, table, account);
            // Checked after the removal, so that tblAction must still have rows left to compare.
            QVERIFY(!expected.isEmpty());
            QCOMPARE(after.size(), expected.size());
            // Rows are paired by position, which relies on rows() returning them in the same order
            // both times. The size check above has to come first, as it keeps expected.at(r) in
            // range.
            for (qsizetype r = 0; r < after.size(); ++r) {
                for (const ColumnDef &c : def->columns) {
                    // The expected text is worked out from the whole earlier row, not just from
                    // this column, because a value may come back changed by what the record can
                    // hold. The word "skip" takes a column out of the comparison.
                    const QString want = CarriedValues::carried(table, c, expected.at(r));
                    if (want == QLatin1String("skip"))
                        continue;
                    const QString got = normal(c, after.at(r).value(c.name));
                    QVERIFY2(got == want,
                        qPrintable(QStringLiteral("%1 row %2 %3: %4 became %5")
                                       .arg(table)
                                       .arg(r)
                                       .arg(c.name, want, got)));
                }
            }
        }
    }
};

QTEST_MAIN(tst_ProgrammingGroupSteps)
#include "tst_ProgrammingGroupSteps.moc"
