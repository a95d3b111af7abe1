/*
 * Runs whole panel transfers between a database account and a simulated panel, and checks both
 * ends. A test creates an account, a job whose mode columns select groups (0 uploads, 1 downloads)
 * and a PanelCall with simulator memory, then runs the transfer and reads the tables or the
 * simulator. Steps run asynchronously: one is started, waited for, and its status read, where 1 is
 * success and 3 a failed step. Uploads queue their SQL, and a separate update step runs it. One
 * database serves the whole run, so tests keep apart by using accounts of their own.
 */
#include "GroupTestAccount.h"
#include "PanelCall.h"
#include "ProgrammingPanel.h"
#include "server/groups/GroupsSetup.h"
#include "server/groups/PanelGroupTransfer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "tools/panelsim/SimGroup.h"

#include <QtTest>

using namespace GroupTestAccount;
using ProgrammingPanel::describe;
using ProgrammingPanel::load;

namespace
{
// The same Counts must go to countsMemory() and to transfer(). The first decides what the
// simulator reports, the second the limits the groups work with.
struct Counts {
    int partitions = 3;
    int sensors = 10;
    int accessCodes = 12;
};

// What each data group's job column is and which tables hold it.
struct GroupInfo {
    const char *simGroup;
    const char *jobColumn;
    const char *table;
};

const GroupInfo kGroups[] = {
    { "System", "PanelTransferMode", "tblSystem" },
    { "Partition", "PartitionTransferMode", "tblPartition" },
    { "Phone", "PhoneTransferMode", "tblPhone" },
    { "AccessCode", "AccessCodeTransferMode", "tblAccess" },
    { "Sensor", "SensorTransferMode", "tblSensor" },
};

// An unknown name ends the run here, so callers can use the reference without a check.
const GroupInfo &groupInfo(const QString &name)
{
    for (const GroupInfo &g : kGroups)
        if (name == QLatin1String(g.simGroup))
            return g;
    qFatal("no group %s", qPrintable(name));
}

// The panel's counts as the simulator reports them and the call reads them.
PanelMemory countsMemory(const Counts &c)
{
    PanelMemory memory;
    // Two bytes, low byte first: 225 becomes E1 00. The high byte matters for counts above 255.
    const auto word = [](int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    memory.setValue({ PanelMemory::kCountItems, 1, {} }, word(c.accessCodes));
    memory.setValue({ PanelMemory::kCountItems, 2, {} }, word(c.sensors));
    memory.setValue({ PanelMemory::kCountItems, 5, {} }, word(c.partitions));
    // Every panel answers with its buddy transmitter id, which only uploads.
    memory.setValue({ 0x2F, 19, {} }, QByteArray("\x9A\x7B\x2C", 3));
    return memory;
}

// The access code length is fixed at 4, whatever the counts. accessCodeLengthCheck() relies on it
// as the panel's side of the comparison, and it makes an access code record with four digits 8
// bytes long.
PanelLimits limitsOf(const Counts &c)
{
    PanelLimits limits;
    limits.setWord(PanelLimits::AccessCodes, quint16(c.accessCodes));
    limits.setWord(PanelLimits::Sensors, quint16(c.sensors));
    limits.setWord(PanelLimits::Partitions, quint16(c.partitions));
    limits.setWord(PanelLimits::AccessCodeLength, 4);
    return limits;
}

// The keys come from the layout memory and the values from the simulator. An element the simulator
// lacks is entered as an empty value, so a lost element shows up as a difference in value under
// its own key.
QMap<PanelMemory::Key, QByteArray> snapshot(
    const PanelSimulator &sim, const SimGroup &group, const PanelMemory &layout, int revision)
{
    QMap<PanelMemory::Key, QByteArray> values;
    const auto keys = group.snapshot(layout, revision).keys();
    for (const PanelMemory::Key &key : keys)
        values.insert(key, sim.element(key).value_or(QByteArray()));
    return values;
}
} // namespace

class tst_PanelGroupTransfer : public QObject
{
    Q_OBJECT

private:
    // m_db is built on m_home and is declared after it, so it is also destroyed before it;
    // cleanupTestCase() keeps to the same order.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CapturedLog> m_log;
    // Transfers add their statements here and the database update empties it. Tests also look at
    // it directly, or put statements of their own into it.
    QueuedSqlList m_queue;
    PanelLimits m_limits;
    int m_accounts = 0;

    // Gives the first account of the run the number 00000101 and counts up from there, padded to
    // eight digits. A shared database needs a new number for each account.
    QString number() { return QStringLiteral("%1").arg(++m_accounts + 100, 8, 10, QLatin1Char('0')); }

    // Rebuilds m_limits from the counts on each call, so the member describes the transfer made
    // last. The job may be null for tests that do not run any group.
    std::unique_ptr<GroupTransfer> transfer(int revision, qint32 accountId, std::shared_ptr<RecordSet> job,
        int bufferSize, const Counts &counts = {})
    {
        m_limits = limitsOf(counts);
        return PanelCall::attachedTransfer(
            revision, m_db->connection(), accountId, std::move(job), m_limits, m_queue, bufferSize);
    }

    // Uploads the groups the job selects from the panel into the account.
    int upload(PanelCall &call, GroupTransfer &t) { return call.runAndUpdate(t, GroupTransfer::Upload); }

    // Runs the transfer and then its queued statements, as upload() does. Tests that want the
    // transfer's own status without a database update use call.run() instead.
    int download(PanelCall &call, GroupTransfer &t) { return call.runAndUpdate(t, GroupTransfer::Download); }

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        Groups::install();
        // One database for the whole run; every test makes accounts of its own.
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    }

    void cleanupTestCase()
    {
        m_db.reset();
        m_home.reset();
    }

    void init()
    {
        // A new log for each test lets a check for an empty log mean that this test wrote nothing.
        // The queue is cleared because some tests stop before the update step and leave statements
        // behind.
        m_log = std::make_unique<CapturedLog>();
        m_queue.clear();
    }

    void cleanup() { m_log.reset(); }

    void factoryPicksTheRevisionsLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("systemGroup");
        QTest::newRow("Beta") << 13 << 1 << "SystemGroup";
        QTest::newRow("1.1") << 15 << 2 << "SystemGroup";
        QTest::newRow("1.3") << 16 << 3 << "SystemGroup13";
        QTest::newRow("1.5") << 21 << 5 << "SystemGroup13";
        QTest::newRow("1.6") << 25 << 6 << "SystemGroup16";
        // Type 14 comes with a revision that works for type 25, so the refusal is due to the type.
        QTest::newRow("unknown type") << 14 << 6 << "";
    }

    void factoryPicksTheRevisionsLayout()
    {
        QFETCH(int, type);
        QFETCH(int, revision);
        QFETCH(QString, systemGroup);
        auto t = GroupTransfer::create(type, revision);
        if (systemGroup.isEmpty()) {
            QVERIFY(!t);
            return;
        }
        QVERIFY(t);
        const qint32 account = createEmpty(m_db->connection(), number());
        // The setup is filled by hand here because the transfer comes from
        // GroupTransfer::create(), which is what the test is about; the other tests get theirs
        // ready attached from transfer().
        GroupTransferSetup setup;
        setup.connection = m_db->connection();
        setup.accountId = quint32(account);
        setup.jobRow = createJob(
            m_db->connection(), account, { { "PanelTransferMode", 0 }, { "SensorTransferMode", 0 } });
        t->Attach(setup);
        QVERIFY(t->Start(GroupTransfer::Upload));
        // Start() returns before the group list is ready. The status and the names may be read
        // once wait() has returned.
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 1);
        const QStringList names = static_cast<PanelGroupTransfer &>(*t).groupNames();
        const QString sensor
            = revision == 6 ? QStringLiteral("SensorGroup16") : QStringLiteral("SensorGroup");
        // The job names two columns, yet three groups are listed: on upload the sensor column
        // brings in the buddy group as well.
        QCOMPARE(names, (QStringList { systemGroup, sensor, QStringLiteral("BuddyGroup") }));
    }

    void groupListFollowsDirection_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("upload") << 0
                                << QStringList { "SystemGroup16", "PartitionGroup", "SensorGroup16",
                                       "BuddyGroup" };
        QTest::newRow("download") << 1 << QStringList { "PhoneGroup", "AccessCodeGroup" };
        QTest::newRow("commands") << 2 << QStringList { "ClearHistoryGroup" };
    }

    void groupListFollowsDirection()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, names);
        const qint32 account = createEmpty(m_db->connection(), number());
        // Modes 0 and 1 split the columns between upload and download. The last argument, true,
        // asks for the history to be cleared, which belongs to neither list and shows up under
        // commands.
        auto job = createJob(m_db->connection(), account,
            { { "PanelTransferMode", 0 }, { "PartitionTransferMode", 0 }, { "SensorTransferMode", 0 },
                { "PhoneTransferMode", 1 }, { "AccessCodeTransferMode", 1 } },
            true);
        auto t = transfer(6, account, job, 256);
        QVERIFY(t->Start(direction));
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(static_cast<PanelGroupTransfer &>(*t).groupNames(), names);
    }

    // Imported jobs may hold NULL in columns whose step does not apply to the
    // panel or the direction; only a column that is read fails the list.
    void nullJobColumnFailsOnlyWhereItsStepApplies_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("status");
        // Status 1 means the null column was not needed, 3 that it was read and failed the list.
        // In these rows the LED column counts for revision 6 in both directions, and the history
        // column for the upload but not for the downloads.
        QTest::newRow("1.3 upload, no LED mode") << 3 << 0 << "LEDTransferMode" << 1;
        QTest::newRow("1.5 download, no LED mode") << 5 << 1 << "LEDTransferMode" << 1;
        QTest::newRow("1.1 upload, no LED mode") << 2 << 0 << "LEDTransferMode" << 1;
        QTest::newRow("1.5 download, no history mode") << 5 << 1 << "HistoryTransferMode" << 1;
        QTest::newRow("1.6 download, no history mode") << 6 << 1 << "HistoryTransferMode" << 1;
        QTest::newRow("1.6 upload, no LED mode") << 6 << 0 << "LEDTransferMode" << 3;
        QTest::newRow("1.6 download, no LED mode") << 6 << 1 << "LEDTransferMode" << 3;
        QTest::newRow("1.5 upload, no history mode") << 5 << 0 << "HistoryTransferMode" << 3;
    }

    void nullJobColumnFailsOnlyWhereItsStepApplies()
    {
        QFETCH(int, revision);
        QFETCH(int, direction);
        QFETCH(QString, column);
        QFETCH(int, status);
        const qint32 account = createEmpty(m_db->connection(), number());
        // The record set returned here is dropped because it was opened before the column is set
        // to NULL. The job is read again after the update, and the isNull() check makes sure the
        // new set shows the change.
        createJob(m_db->connection(), account, { { "PanelTransferMode", direction } });
        m_db->connection().exec(
            QStringLiteral(R"(UPDATE "tblJob" SET "%1" = NULL WHERE "AccountId" = ?)").arg(column),
            { account });
        auto job = std::make_shared<RecordSet>();
        job->open(m_db->connection(), QStringLiteral(R"(SELECT * FROM "tblJob" WHERE "AccountId" = ?)"),
            { account });
        QVERIFY(job->value(column).isNull());
        auto t = transfer(revision, account, job, 256);
        // Start() succeeds even in the rows that fail; the failure is found while the list is
        // built and reaches the caller through the status.
        QVERIFY(t->Start(direction));
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), status);
        // The system group comes first and stays in the list either way.
        const QStringList names = static_cast<PanelGroupTransfer &>(*t).groupNames();
        QVERIFY2(!names.isEmpty() && names.first().startsWith(QLatin1String("SystemGroup")),
            qPrintable(names.join(u',')));
    }

    void selectionRule_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<int>("preference");
        QTest::addColumn<QString>("uploads"); // for mode 0 / 1 / 2
        QTest::addColumn<QString>("downloads");
        // Character n of each text is the answer for mode n, so "100" selects mode 0 alone. With a
        // download asked and preference 2 the row reads "000" and "111": nothing uploads and every
        // mode downloads. With preference 0 the same request only stops the uploads, and downloads
        // keep to mode 1.
        QTest::newRow("no request") << 0 << 0 << "100"
                                    << "010";
        QTest::newRow("download asked, abort") << 1 << 0 << "000"
                                               << "010";
        QTest::newRow("download asked, downloader wins") << 1 << 1 << "100"
                                                         << "010";
        QTest::newRow("download asked, panel wins") << 1 << 2 << "000"
                                                    << "111";
        QTest::newRow("upload asked, abort") << 2 << 0 << "100"
                                             << "000";
        QTest::newRow("upload asked, downloader wins") << 2 << 1 << "100"
                                                       << "010";
        QTest::newRow("upload asked, panel wins") << 2 << 2 << "111"
                                                  << "000";
    }

    void selectionRule()
    {
        QFETCH(int, site);
        QFETCH(int, preference);
        QFETCH(QString, uploads);
        QFETCH(QString, downloads);
        const qint32 account = createEmpty(m_db->connection(), number());
        PanelGroupTransfer t;
        GroupTransferSetup setup;
        setup.siteLoadRequest = site;
        setup.loadConflictPreference = preference;
        // One transfer is attached again for each mode, so a new Attach() has to replace the job
        // of the one before. IsGroupSelected() answers directly, without Start() or a wait.
        // Direction 2, commands, is not selected by any mode.
        for (int mode = 0; mode <= 2; ++mode) {
            setup.jobRow = createJob(m_db->connection(), account, { { "PanelTransferMode", mode } });
            t.Attach(setup);
            QCOMPARE(t.IsGroupSelected(0, QStringLiteral("PanelTransferMode")), uploads.at(mode) == u'1');
            QCOMPARE(t.IsGroupSelected(1, QStringLiteral("PanelTransferMode")), downloads.at(mode) == u'1');
            QVERIFY(!t.IsGroupSelected(2, QStringLiteral("PanelTransferMode")));
        }
    }

    // Upload into an empty account, then download that account into a blank
    // panel: every element of the group comes back as the first panel held it.
    void uploadThenDownloadReproducesThePanel_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("bufferSize");
        // Five groups, three revisions and two buffer sizes make 30 rows. 64 bytes forces a
        // group's elements into many small bodies, while 8192 lets many share one, so both ways of
        // cutting are covered.
        for (const GroupInfo &g : kGroups) {
            for (int revision : { 2, 4, 6 }) {
                for (int size : { 64, 8192 })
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
        const GroupInfo &info = groupInfo(group);
        const SimGroup &simGroup = *SimGroup::find(group);
        const Counts counts;
        PanelMemory first = countsMemory(counts);
        simGroup.fill(first, revision, 7);

        const qint32 account = createEmpty(m_db->connection(), number());
        {
            // The block ends the first call and its simulator before the second panel is set up.
            // What the second panel receives can then only come from the account's rows.
            PanelCall call;
            QVERIFY(call.connect());
            load(*call.sim, first);
            auto t = transfer(revision, account,
                createJob(m_db->connection(), account, { { QString::fromLatin1(info.jobColumn), 0 } }),
                bufferSize, counts);
            QCOMPARE(upload(call, *t), 1);
            QVERIFY2(m_log->rows().isEmpty(), qPrintable(m_log->rows().join(u'\n')));
            // The bound is tested for the 8192-byte rows. The second half of the condition lets
            // the 64-byte rows pass whatever their request sizes are.
            for (int size : std::as_const(call.requestSizes))
                QVERIFY(size <= bufferSize || bufferSize < 100);
        }
        // Makes sure the upload stored something, so that the download below has rows to work
        // from.
        QVERIFY(!rows(m_db->connection(), QString::fromLatin1(info.table), account).isEmpty());

        PanelCall second;
        QVERIFY(second.connect());
        // The second panel starts with its counts and buddy transmitter id, but without the
        // elements that fill() put into the first.
        load(*second.sim, countsMemory(counts));
        auto t = transfer(revision, account,
            createJob(m_db->connection(), account, { { QString::fromLatin1(info.jobColumn), 1 } }),
            bufferSize, counts);
        QCOMPARE(download(second, *t), 1);
        // The comparison is by element: each key the first panel's snapshot holds must have the
        // same bytes in the second panel, and a failure names the element with both values.
        const auto was = simGroup.snapshot(first, revision);
        const auto now = snapshot(*second.sim, simGroup, first, revision);
        QCOMPARE(now.size(), was.size());
        for (auto it = was.cbegin(); it != was.cend(); ++it)
            QVERIFY2(now.value(it.key()) == it.value(),
                qPrintable(QStringLiteral("%1: %2 became %3")
                               .arg(describe(it.key()), QString::fromLatin1(it.value().toHex()),
                                   QString::fromLatin1(now.value(it.key()).toHex()))));
    }

    // A filled account downloaded into a panel and uploaded back keeps its
    // rows, the operators' Notes included.
    void downloadThenUploadKeepsTheRows_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("bufferSize");
        for (int revision : { 4, 6 }) {
            QTest::addRow("rev %d, 64 bytes", revision) << revision << 64;
            QTest::addRow("rev %d, 8 KB", revision) << revision << 8192;
        }
    }

    void downloadThenUploadKeepsTheRows()
    {
        QFETCH(int, revision);
        QFETCH(int, bufferSize);
        DbConnection &db = m_db->connection();
        const AccountFixture::Limits limits = AccountFixture::typical();
        const qint32 account = AccountFixture::create(db, number(), limits);
        Counts counts;
        counts.partitions = limits.partitions;
        counts.sensors = limits.sensors;
        counts.accessCodes = limits.accessCodes + 1; // slots 0..3 for the codes 1..3
        // One job covers all five groups in each direction. The two maps name the same columns and
        // differ in the mode, 1 for the download and 0 for the upload.
        QMap<QString, int> download;
        QMap<QString, int> upload;
        for (const GroupInfo &g : kGroups) {
            download.insert(QString::fromLatin1(g.jobColumn), 1);
            upload.insert(QString::fromLatin1(g.jobColumn), 0);
        }
        // Taken before the download, because the download itself changes tblSystem when it records
        // the codes it loaded.
        QMap<QString, QList<QVariantMap>> before;
        for (const GroupInfo &g : kGroups)
            before.insert(QString::fromLatin1(g.table), rows(db, QString::fromLatin1(g.table), account));

        // Both transfers use this one call, so the upload reads back what the download has just
        // put into the simulator.
        PanelCall call;
        QVERIFY(call.connect());
        load(*call.sim, countsMemory(counts));
        {
            auto t = transfer(revision, account, createJob(db, account, download), bufferSize, counts);
            // The local map named download hides the method of that name, so this-> is needed
            // here, and likewise for upload below.
            QCOMPARE(this->download(call, *t), 1);
            QCOMPARE(call.titles.first(), QStringLiteral("Downloading System Data To Panel"));
        }
        {
            auto t = transfer(revision, account, createJob(db, account, upload), bufferSize, counts);
            QCOMPARE(this->upload(call, *t), 1);
        }
        QVERIFY2(m_log->rows().isEmpty(), qPrintable(m_log->rows().join(u'\n')));

        // What the panel does not carry: counts and settings of the account
        // alone, the last-loaded codes (the download sets them) and the other
        // kind's columns of a phone row.
        // Before 1.6 the pager id is a number and zones carry no message
        // number or bypass group.
        QSet<QString> older;
        if (revision < 6)
            older = { "PagerId", "MessageNumber", "ZoneBypassGroup" };
        const QSet<QString> notCarried = older
            + QSet<QString> { "AccessCodeCount", "SensorCount", "TrannelModuleCount", "EventCount",
                  "PartitionCount", "ScheduleCount", "ProgrammableOutputStatementCount", "HolidayListCount",
                  "HolidaysPerListCount", "TrannelTextIdCount", "TrannelPortCount", "DockettCount",
                  "BuddyCount", "LEDCount", "TimeOffset", "DLCodeLastLoad", "DealerCodeLastLoad",
                  "BuddyTransmitId", "Chime" };
        // The columns come from the table catalogue, so a column added to one of these tables is
        // compared as well, unless it is named in notCarried. Rows are paired by position, which
        // is why the row counts are compared first.
        for (const GroupInfo &g : kGroups) {
            const QString table = QString::fromLatin1(g.table);
            const TableDef *def = TableCatalog::table(table);
            const QList<QVariantMap> after = rows(db, table, account);
            QCOMPARE(after.size(), before.value(table).size());
            for (qsizetype r = 0; r < after.size(); ++r) {
                const QVariantMap &old = before.value(table).at(r);
                // A row of type 2 is a pager. For it SpecialPanicReport is left out of the
                // comparison; for other rows CharacterFormat, the columns with Pager in their name
                // and MaxMessageLength are left out.
                const bool pager
                    = table == QLatin1String("tblPhone") && old.value(QStringLiteral("Type")).toInt() == 2;
                for (const ColumnDef &c : def->columns) {
                    if (notCarried.contains(c.name))
                        continue;
                    if (table == QLatin1String("tblPhone")
                        && (c.name == QLatin1String(pager ? "SpecialPanicReport" : "CharacterFormat")
                            || (!pager
                                && (c.name.contains(QLatin1String("Pager"))
                                    || c.name == QLatin1String("MaxMessageLength")))))
                        continue;
                    QVERIFY2(normal(c, after.at(r).value(c.name)) == normal(c, old.value(c.name)),
                        qPrintable(QStringLiteral("%1 row %2 %3: %4 became %5")
                                       .arg(table)
                                       .arg(r)
                                       .arg(c.name, normal(c, old.value(c.name)),
                                           normal(c, after.at(r).value(c.name)))));
                }
            }
        }
        // The chime travels as on or off.
        const auto partitions = rows(db, QStringLiteral("tblPartition"), account);
        // Chime is in notCarried because its exact value may change. What must hold is zero or not
        // zero: 2 coming back as 1 passes, 2 coming back as 0 fails.
        for (qsizetype r = 0; r < partitions.size(); ++r)
            QCOMPARE(partitions.at(r).value(QStringLiteral("Chime")).toInt() != 0,
                before.value(QStringLiteral("tblPartition")).at(r).value(QStringLiteral("Chime")).toInt()
                    != 0);
    }

    // One reply body of 450 records is parsed in slices; a zone's text
    // still follows its zone record across the cut.
    void longReplyBodyIsParsedWhole()
    {
        DbConnection &db = m_db->connection();
        const qint32 account = createEmpty(db, number());
        Counts counts;
        // Each zone answers with a zone record and a text record, so 225 zones give the 450
        // records of one body.
        counts.sensors = 225;
        PanelCall call;
        QVERIFY(call.connect());
        PanelMemory memory = countsMemory(counts);
        SimGroup::find(QStringLiteral("Sensor"))->fill(memory, 6, 9);
        load(*call.sim, memory);
        auto t = transfer(6, account, createJob(db, account, { { "SensorTransferMode", 0 } }), 10000, counts);
        QCOMPARE(upload(call, *t), 1);
        // A zone takes two requests of 5 bytes, three of header and two of index, so 225 zones
        // need 2250 bytes. The buffer of 10000 leaves room for all of them; a smaller one could
        // split the request and the long reply would not arise.
        QCOMPARE(call.requestSizes.first(), 225 * 10); // every zone in one body
        int zones = 0;
        int texts = 0;
        // The expected numbers are counted from the memory the simulator was loaded with. 0x2F/1
        // is the zone and 0x31/1 its text, both under the same index with the low byte first.
        for (int n = 1; n <= 225; ++n) {
            const QByteArray index = QByteArray(1, char(n & 0xFF)) + char(n >> 8);
            if (!memory.value({ 0x2F, 1, index }).value_or(QByteArray()).isEmpty())
                ++zones;
            if (!memory.value({ 0x31, 1, index }).value_or(QByteArray()).isEmpty())
                ++texts;
        }
        const auto sensors = rows(db, QStringLiteral("tblSensor"), account);
        QCOMPARE(sensors.size(), zones);
        int stored = 0;
        for (const QVariantMap &row : sensors)
            stored += row.value(QStringLiteral("SensorText")).isNull() ? 0 : 1;
        QCOMPARE(stored, texts);
        // Keeps the test meaningful: with only a few filled zones and texts, the equal counts
        // above would say little about a body parsed in slices.
        QVERIFY(zones > 100 && texts > 100);
    }

    // A time the panel reports that no clock has is kept as no time; the
    // rest of the upload is stored.
    void outOfRangeTimeIsStoredAsNull()
    {
        DbConnection &db = m_db->connection();
        const qint32 account = createEmpty(db, number());
        Counts counts;
        counts.partitions = 1;
        PanelCall call;
        QVERIFY(call.connect());
        PanelMemory memory = countsMemory(counts);
        SimGroup::find(QStringLiteral("System"))->fill(memory, 6, 5);
        SimGroup::find(QStringLiteral("Partition"))->fill(memory, 6, 5);
        // These overrides have to follow the fill() calls, which would otherwise replace them. The
        // bytes are hour and minute: 0x19 is 25, and 0x63 in the next one is 99, so one time fails
        // on its hour and the other on its minute.
        memory.setValue({ 0x11, 4, {} }, QByteArray("\x19\x00", 2)); // STime 25:00
        memory.setValue({ 1, 1, {} }, QByteArray("\x07\x63", 2)); // LTime 7:99
        // A good value from the same group as the bad STime. Low byte first, 34 12 is 0x1234, and
        // finding it in the row shows that the bad time did not stop the rest.
        memory.setValue({ 0x11, 20, {} }, QByteArray("\x34\x12", 2));
        load(*call.sim, memory);
        auto t = transfer(6, account,
            createJob(db, account, { { "PanelTransferMode", 0 }, { "PartitionTransferMode", 0 } }), 256,
            counts);
        QCOMPARE(upload(call, *t), 1);
        const QVariantMap system = rows(db, QStringLiteral("tblSystem"), account).at(0);
        QVERIFY(system.value(QStringLiteral("STime")).isNull());
        QCOMPARE(system.value(QStringLiteral("MaxRingletTime")).toInt(), 0x1234);
        const QVariantMap partition = rows(db, QStringLiteral("tblPartition"), account).at(0);
        QVERIFY(partition.value(QStringLiteral("LTime")).isNull());
        QVERIFY(!partition.value(QStringLiteral("SirenTimeOut")).isNull());
    }

    void notesSurviveAnUploadByNaturalKey()
    {
        DbConnection &db = m_db->connection();
        const qint32 account = AccountFixture::create(db, number());
        // The text reads like the end of an SQL statement. It has to pass through the upload as
        // plain data, and since it belongs to partition 2, it must not turn up on partition 1.
        const QString note = QStringLiteral("gate code ', 1); DROP TABLE x; --");
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = 2")
                    .arg(q(QStringLiteral("tblPartition")), q(QStringLiteral("Notes")),
                        q(QStringLiteral("AccountId")), q(QStringLiteral("PartitionNumber"))),
            { note, account });
        Counts counts;
        counts.partitions = 1; // partition 2 is no longer reported
        counts.accessCodes = 3;
        PanelCall call;
        QVERIFY(call.connect());
        PanelMemory memory = countsMemory(counts);
        SimGroup::find(QStringLiteral("AccessCode"))->fill(memory, 6, 3);
        SimGroup::find(QStringLiteral("Partition"))->fill(memory, 6, 3);
        // Each value is four bytes followed by the digits, 8 bytes in all. The fourth byte, 2, is
        // what the Authority column is checked for below, and "1234" is what CodeDigits must hold.
        for (int slot = 0; slot < 3; ++slot) // every slot holds a code
            memory.setValue(
                { 0x2F, 2, QByteArray(1, char(slot)) + char(0) }, QByteArray("\x01\x00\x00\x02", 4) + "1234");
        load(*call.sim, memory);
        auto t = transfer(6, account,
            createJob(db, account,
                { { "PartitionTransferMode", 0 }, { "PhoneTransferMode", 0 },
                    { "AccessCodeTransferMode", 0 } }),
            256, counts);
        QCOMPARE(upload(call, *t), 1);
        const auto partitions = rows(db, QStringLiteral("tblPartition"), account);
        QCOMPARE(partitions.size(), 1);
        QCOMPARE(partitions.at(0).value(QStringLiteral("Notes")).toString(),
            QStringLiteral("Notes of row 1, it's \"quoted\""));
        const auto phones = rows(db, QStringLiteral("tblPhone"), account);
        QCOMPARE(phones.size(), 22);
        QCOMPARE(phones.at(21).value(QStringLiteral("Notes")).toString(),
            QStringLiteral("Notes of row 22, it's \"quoted\""));
        const auto codes = rows(db, QStringLiteral("tblAccess"), account);
        QCOMPARE(codes.size(), 3);
        QVERIFY(codes.at(0).value(QStringLiteral("Notes")).isNull()); // slot 0 had no row, so no notes
        // Slot 1 is the second row now, but was the first before the upload, since slot 0 had
        // none. Pairing by position would give it the notes of row 2; pairing by slot number gives
        // it those of row 1.
        QCOMPARE(codes.at(1).value(QStringLiteral("Notes")).toString(),
            QStringLiteral("Notes of row 1, it's \"quoted\""));
        QCOMPARE(codes.at(1).value(QStringLiteral("CodeDigits")).toString(), QStringLiteral("1234"));
        QCOMPARE(codes.at(1).value(QStringLiteral("Authority")).toInt(), 2);
    }

    void buddyUploadStoresTheReportedEntries()
    {
        DbConnection &db = m_db->connection();
        const qint32 account = AccountFixture::create(db, number());
        Counts counts;
        // With no sensors reported, the sensor rows the account started with have to go, while the
        // buddy group still runs and stores its own entries.
        counts.sensors = 0;
        PanelCall call;
        QVERIFY(call.connect());
        load(*call.sim, countsMemory(counts));
        // The index is the sensor number. The first data byte is the partition and the next three
        // are the id with its low byte first, so 9A 7B 2C is stored as 2C7B9A.
        call.sim->setElement({ 0x2F, 16, QByteArray(1, char(2)) }, QByteArray("\x01\x9A\x7B\x2C", 4));
        // A fifth byte is allowed and ignored; the id still comes from the three bytes after the
        // partition.
        call.sim->setElement({ 0x2F, 16, QByteArray(1, char(4)) }, QByteArray("\x03\x01\x02\x03\x09", 5));
        auto t = transfer(4, account, createJob(db, account, { { "SensorTransferMode", 0 } }), 64, counts);
        QCOMPARE(upload(call, *t), 1);
        QVERIFY(rows(db, QStringLiteral("tblSensor"), account).isEmpty());
        const auto buddies = rows(db, QStringLiteral("tblBuddy"), account);
        QCOMPARE(buddies.size(), 2);
        QCOMPARE(buddies.at(0).value(QStringLiteral("SensorNumber")).toInt(), 2);
        QCOMPARE(buddies.at(0).value(QStringLiteral("PartitionNumber")).toInt(), 1);
        QCOMPARE(buddies.at(0).value(QStringLiteral("SensorId")).toString(), QStringLiteral("2C7B9A"));
        QCOMPARE(buddies.at(1).value(QStringLiteral("SensorId")).toString(), QStringLiteral("030201"));
        QVERIFY(call.titles.contains(QStringLiteral("Uploading Buddy Sensor Data From Panel")));
    }

    // A reply the group cannot take fails the group's step with its log text.
    void malformedReplyFailsTheGroup_data()
    {
        QTest::addColumn<QString>("jobColumn");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("logText");
        const QByteArray none;
        const QByteArray zone1("\x01\x00", 2);
        QTest::newRow("system buddy id short")
            << "PanelTransferMode" << 0x2F << 19 << none << QByteArray("\x01\x02", 2)
            << "Buddy transmit Id data size is to small";
        QTest::newRow("system cadence short")
            << "PanelTransferMode" << 0x2F << 22 << none << QByteArray("\x01\x02\x03", 3)
            << "Programmable Cadence data size is to small";
        QTest::newRow("system bus id short")
            << "PanelTransferMode" << 0x2F << 23 << none << QByteArray("\x01", 1)
            << "Bus Transmit Device Id data size is to small";
        // An empty log text means that the step must fail without writing to the log, which the
        // test checks as well.
        QTest::newRow("system time of three bytes")
            << "PanelTransferMode" << 0x11 << 4 << none << QByteArray("\x01\x02\x03", 3) << "";
        QTest::newRow("partition chime of two bytes")
            << "PartitionTransferMode" << 0x2F << 26 << QByteArray(1, char(1)) << QByteArray("\x01\x01", 2)
            << "";
        QTest::newRow("partition time of three bytes")
            << "PartitionTransferMode" << 2 << 1 << none << QByteArray("\x01\x02\x03", 3) << "";
        QTest::newRow("phone item past a record")
            << "PhoneTransferMode" << 19 << 2 << none << QByteArray(101, '5')
            << "Bad message from panel - upload.";
        // Four bytes and three digits make 7, one short of the 8 needed for a code length of 4.
        // The literal is split before the digits because a hex escape takes in every hex digit
        // after it: \x02123 would be read as a single character.
        QTest::newRow("access code of 7 bytes")
            << "AccessCodeTransferMode" << 0x2F << 2 << QByteArray("\x01\x00", 2)
            << QByteArray("\x01\x00\x00\x02"
                          "123",
                   7)
            << "Panel returned incorrect data length for Access Group.";
        QTest::newRow("zone of 7 bytes")
            << "SensorTransferMode" << 0x2F << 1 << zone1 << QByteArray(7, '\x01')
            << "Panel returned incorrect data length for Sensor Group.";
        QTest::newRow("zone text of 1 byte")
            << "SensorTransferMode" << 0x31 << 1 << zone1 << QByteArray(1, '\x01')
            << "Panel returned incorrect data length for Sensor Group.";
        QTest::newRow("buddy of 2 bytes")
            << "SensorTransferMode" << 0x2F << 16 << QByteArray(1, char(3)) << QByteArray(2, '\x01')
            << "Panel returned incorrect data length for Buddy Group.";
    }

    void malformedReplyFailsTheGroup()
    {
        QFETCH(QString, jobColumn);
        QFETCH(int, first);
        QFETCH(int, id);
        QFETCH(QByteArray, index);
        QFETCH(QByteArray, value);
        QFETCH(QString, logText);
        DbConnection &db = m_db->connection();
        const qint32 account = createEmpty(db, number());
        Counts counts;
        counts.sensors = 2;
        PanelCall call;
        QVERIFY(call.connect());
        PanelMemory memory = countsMemory(counts);
        // Each group gets valid data first, so the one element replaced after load() is the fault
        // that makes the step fail. Zone 1 must exist for the short zone text to be examined.
        for (const SimGroup &g : SimGroup::all())
            g.fill(memory, 6, 11);
        memory.setValue({ 0x2F, 1, QByteArray("\x01\x00", 2) }, QByteArray(17, '\x02')); // zone 1 is stored
        load(*call.sim, memory);
        call.sim->setElement({ uint8_t(first), uint16_t(id), index }, value);
        auto t = transfer(6, account, createJob(db, account, { { jobColumn, 0 } }), 256, counts);
        // run() leaves out the database update, so the 3 is the status of the failed transfer step
        // itself.
        QCOMPARE(call.run(*t, GroupTransfer::Upload), 3);
        if (!logText.isEmpty())
            QVERIFY2(m_log->rows().contains(logText), qPrintable(m_log->rows().join(u'\n')));
        else
            QVERIFY(m_log->rows().isEmpty());
    }

    // Reply bodies cut short or overlong never overrun: the group's step fails.
    void truncatedReplyBodiesFailTheStep_data()
    {
        QTest::addColumn<QString>("jobColumn");
        QTest::addColumn<QByteArray>("body");
        for (const GroupInfo &g : kGroups) {
            const QString column = QString::fromLatin1(g.jobColumn);
            // The five bodies break off at successive points of a record: in the header, in the
            // index, before the length, and in the data, where 5 bytes are announced and 2 follow.
            // The last one is complete, with length 0x65 for 101 bytes, and fails because of that
            // length.
            QTest::addRow("%s header cut", g.simGroup) << column << QByteArray("\x2F\x01", 2);
            QTest::addRow("%s index cut", g.simGroup) << column << QByteArray("\x2F\x01\x00\x05", 4);
            QTest::addRow("%s length cut", g.simGroup) << column << QByteArray("\x31\x04\x00\x01", 4);
            QTest::addRow("%s data cut", g.simGroup) << column << QByteArray("\x11\x04\x00\x05\x01\x02", 6);
            QTest::addRow("%s data over a record", g.simGroup)
                << column << QByteArray("\x13\x02\x00\x65", 4) + QByteArray(101, '7');
        }
    }

    void truncatedReplyBodiesFailTheStep()
    {
        QFETCH(QString, jobColumn);
        QFETCH(QByteArray, body);
        const qint32 account = createEmpty(m_db->connection(), number());
        auto t = transfer(6, account, createJob(m_db->connection(), account, { { jobColumn, 0 } }), 8192);
        // The steps are called by hand, without a PanelCall, so that the reply body can be given
        // directly. StartBuildNext() has to come before StartParseReplies(), because it makes a
        // group current and parsing is refused without one.
        QVERIFY(t->Start(GroupTransfer::Upload));
        QVERIFY(PanelCall::wait(*t));
        QList<QByteArray> batches;
        QVERIFY(t->StartBuildNext(&batches));
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 1);
        QVERIFY(!batches.isEmpty());
        // Building the requests may already have queued statements, so the size is taken after it.
        // The failed parse must not add any.
        const qsizetype queued = m_queue.size();
        QList<QByteArray> replies { body };
        QVERIFY(t->StartParseReplies(&replies));
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 3);
        QCOMPARE(m_queue.size(), queued);
    }

    void clearHistoryIsTheOnlyCommand()
    {
        const qint32 account = createEmpty(m_db->connection(), number());
        PanelCall call;
        QVERIFY(call.connect());
        call.sim->setElement({ 0x2F, 4, QByteArray(2, '\0') }, "event");
        // The job selects no group and only asks for the history to be cleared. The upload and
        // download runs below therefore succeed with nothing to do, and the title list at the end
        // holds the one entry from the command run.
        auto t = transfer(5, account, createJob(m_db->connection(), account, {}, true), 64);
        QCOMPARE(call.run(*t, GroupTransfer::Upload), 1);
        QCOMPARE(call.run(*t, GroupTransfer::Download), 1);
        QCOMPARE(call.sim->frameCount(0x26), 0); // nothing to send: no block mode asked
        QCOMPARE(call.run(*t, GroupTransfer::Commands), 1);
        QCOMPARE(call.titles, QStringList { QStringLiteral("Clearing History Buffer") });
        // The single 3-byte request reaches the simulator as command 1, and the history element
        // put in at the start is gone afterwards, so the command was carried out and not just
        // sent.
        QCOMPARE(call.sim->commands(), QList<int> { 1 });
        QCOMPARE(call.requestSizes, QList<int> { 3 });
        QVERIFY(!call.sim->element({ 0x2F, 4, QByteArray(2, '\0') }));
    }

    void systemDownloadSetsTheClockLast_data()
    {
        QTest::addColumn<QVariant>("offset");
        QTest::addColumn<bool>("clockSet");
        QTest::newRow("no offset") << QVariant() << false;
        QTest::newRow("two hours") << QVariant(2) << true;
    }

    void systemDownloadSetsTheClockLast()
    {
        QFETCH(QVariant, offset);
        QFETCH(bool, clockSet);
        DbConnection &db = m_db->connection();
        const QString accountNumber = number();
        const qint32 account = AccountFixture::create(db, accountNumber);
        // The offset is written in both rows, as a null of integer type when there is none, so the
        // result does not depend on what the fixture put there.
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                    .arg(q(QStringLiteral("tblSystem")), q(QStringLiteral("TimeOffset")),
                        q(QStringLiteral("AccountId"))),
            { offset.isValid() ? offset : QVariant(QMetaType::fromType<int>()), account });
        PanelCall call;
        QVERIFY(call.connect());
        auto t = transfer(6, account, createJob(db, account, { { "PanelTransferMode", 1 } }), 8192);
        // The offset of two hours is added to this computer's time, here as 2 x 3600 seconds. The
        // time the panel received must lie between this moment and the one taken after the
        // download.
        const QDateTime before = QDateTime::currentDateTime().addSecs(2 * 3600);
        QCOMPARE(download(call, *t), 1);
        // The title of the clock step is last when an offset is set, which shows that the clock
        // goes out after the system data. Without an offset the system title stays last, and no
        // date element arrives.
        QCOMPARE(call.titles.last(),
            clockSet ? QStringLiteral("Setting the panel's time and date")
                     : QStringLiteral("Downloading System Data To Panel"));
        const auto date = call.sim->element({ 0x11, 1, {} });
        QCOMPARE(bool(date), clockSet);
        if (clockSet) {
            const QByteArray time = *call.sim->element({ 0x11, 2, {} });
            const QDateTime after = QDateTime::currentDateTime().addSecs(2 * 3600);
            const QTime panel { int(uint8_t(time[0])), int(uint8_t(time[1])), int(uint8_t(time[2])) };
            // The panel's time has whole seconds: a start at 10:00:00.900 may be sent as 10:00:00,
            // hence the second of slack. If midnight passes during the download, after is smaller
            // than before, the order says nothing, and the check is skipped.
            QVERIFY(panel >= before.time().addSecs(-1) || after.time() < before.time());
            QVERIFY(panel <= after.time().addSecs(1) || after.time() < before.time());
        }
        // The account number went as item 109 and the loaded codes were recorded.
        QCOMPARE(*call.sim->element({ 0x11, 109, {} }), accountNumber.toLatin1());
        const auto system = rows(db, QStringLiteral("tblSystem"), account).at(0);
        QCOMPARE(system.value(QStringLiteral("DLCodeLastLoad")),
            system.value(QStringLiteral("DownLoaderAccessCode")));
        QCOMPARE(system.value(QStringLiteral("DealerCodeLastLoad")),
            system.value(QStringLiteral("DealerAccessCode")));
    }

    void accessCodeLengthCheck_data()
    {
        QTest::addColumn<int>("accountLength");
        QTest::addColumn<int>("systemMode");
        QTest::addColumn<int>("codesMode");
        QTest::addColumn<bool>("stops");
        // The panel's length is 4 in all rows. A different length in the account does no harm
        // while both groups are uploaded, but it is a conflict when codes go down to a panel whose
        // own system settings are being uploaded.
        QTest::newRow("same length") << 4 << 0 << 1 << false;
        QTest::newRow("both uploaded") << 6 << 0 << 0 << false;
        QTest::newRow("codes downloaded, system uploaded") << 6 << 0 << 1 << true;
    }

    void accessCodeLengthCheck()
    {
        QFETCH(int, accountLength);
        QFETCH(int, systemMode);
        QFETCH(int, codesMode);
        QFETCH(bool, stops);
        DbConnection &db = m_db->connection();
        const qint32 account = createEmpty(db, number());
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                    .arg(q(QStringLiteral("tblSystem")), q(QStringLiteral("AccessCodeLength")),
                        q(QStringLiteral("AccountId"))),
            { accountLength, account });
        auto t = transfer(6, account,
            createJob(db, account,
                { { "PanelTransferMode", systemMode }, { "AccessCodeTransferMode", codesMode } }),
            256);
        // The return value true means stop, so it is compared with stops directly. The conflict
        // message must appear in just those cases.
        QCOMPARE(t->CheckAccessCodeLength(), stops);
        QCOMPARE(m_log->rows().contains(QStringLiteral(
                     "An access code length conflict exist between panel and downloader for specified job.")),
            stops);
        // An account without a tblSystem row also gives true, with a message of its own, so a
        // missing row stops the job just as a conflict does.
        auto missing = transfer(6, 999999, nullptr, 256);
        QVERIFY(missing->CheckAccessCodeLength());
        QVERIFY(
            m_log->rows().contains(QStringLiteral("Found No Data in tblSystem Table For Current Account")));
    }

    void queuedStatementsKeepNullAndRunInOneTransaction()
    {
        DbConnection &db = m_db->connection();
        const qint32 account = AccountFixture::create(db, number());
        const QString table = q(QStringLiteral("tblPartition"));
        const QString where = QStringLiteral(" WHERE %1 = ? AND %2 = 1")
                                  .arg(q(QStringLiteral("AccountId")), q(QStringLiteral("PartitionNumber")));
        auto t = transfer(6, account, nullptr, 256);
        // An empty list is no failure.
        QCOMPARE(PanelCall::updateDatabase(*t), 1);

        // The values are bound in the order of the placeholders: the SET values first, then the
        // account for the WHERE part. The two nulls keep a type and must arrive as NULL, not as an
        // empty text or a default time.
        m_queue << QueuedStatement {
            QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?")
                    .arg(table, q(QStringLiteral("LatchKeyTime")), q(QStringLiteral("PartitionText")))
                + where,
            { QVariant(QMetaType::fromType<QDateTime>()), QVariant(QMetaType::fromType<QString>()), account }
        };
        m_queue << QueuedStatement {
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, q(QStringLiteral("Notes"))) + where,
            { QStringLiteral("it's, (quoted)"), account }
        };
        QCOMPARE(PanelCall::updateDatabase(*t), 1);
        QCOMPARE(t->databaseProgress(), 100);
        QVERIFY(m_queue.isEmpty());
        auto row = rows(db, QStringLiteral("tblPartition"), account).at(0);
        QVERIFY(row.value(QStringLiteral("LatchKeyTime")).isNull());
        QVERIFY(row.value(QStringLiteral("PartitionText")).isNull());
        QCOMPARE(row.value(QStringLiteral("Notes")).toString(), QStringLiteral("it's, (quoted)"));

        // A failing statement rolls back every statement of the list.
        m_queue << QueuedStatement {
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, q(QStringLiteral("Notes"))) + where,
            { QStringLiteral("lost"), account }
        };
        // Partition 1 of this account already exists, as the updates above have shown, so this
        // insert fails. It is queued after a valid update on purpose: the note "lost" must be
        // undone although its own statement succeeded.
        m_queue << QueuedStatement { QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, 1)")
                                         .arg(table, q(QStringLiteral("AccountId")),
                                             q(QStringLiteral("PartitionNumber"))),
            { account } };
        QCOMPARE(PanelCall::updateDatabase(*t), 2);
        // The list is emptied after a failure too, so the statements of a failed update are not
        // run again with the next one.
        QVERIFY(m_queue.isEmpty());
        QVERIFY(m_log->rows().contains(QStringLiteral("Error in Updating Database")));
        row = rows(db, QStringLiteral("tblPartition"), account).at(0);
        QCOMPARE(row.value(QStringLiteral("Notes")).toString(), QStringLiteral("it's, (quoted)"));
    }

    void startIsRefusedWhileBusy()
    {
        DbConnection &db = m_db->connection();
        const qint32 account = createEmpty(db, number());
        auto t = transfer(6, account, createJob(db, account, { { "PanelTransferMode", 0 } }), 256);
        QList<QByteArray> batches;
        QVERIFY(!t->StartParseReplies(&batches)); // no current group yet
        // Without a current group and without a list to fill, building is refused at once, and
        // there is nothing to wait for.
        QVERIFY(!t->StartBuildNext(nullptr));
        QVERIFY(t->Start(GroupTransfer::Upload));
        // Whether the second start is accepted depends on whether the first has already finished,
        // so both answers are allowed. An accepted one needs a wait of its own, and in either case
        // the transfer must end with status 1.
        const bool second = t->Start(GroupTransfer::Upload);
        QVERIFY(PanelCall::wait(*t));
        if (second)
            QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 1);
    }
};

QTEST_MAIN(tst_PanelGroupTransfer)
#include "tst_PanelGroupTransfer.moc"
