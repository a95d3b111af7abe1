/*
 * Takes single record groups through an upload and a download without a transfer around them. One
 * group object builds read requests, the simulated memory answers them, and the split replies are
 * parsed into queued statements; a second object of the same class then builds write requests from
 * the stored rows for an empty memory. The queue has to be written to the database between the
 * two, because that is the path by which the data reaches the second object.
 */
#include "GroupBench.h"
#include "ProgrammingPanel.h"
#include "server/groups/AccessCodeGroup.h"
#include "server/groups/ActionGroup16.h"
#include "server/groups/AlarmPriorityGroup.h"
#include "server/groups/BuddyGroup.h"
#include "server/groups/BusModuleTextGroup.h"
#include "server/groups/EventMaskGroup13.h"
#include "server/groups/EventMaskGroup16.h"
#include "server/groups/FixedOutputGroup.h"
#include "server/groups/HolidayGroup.h"
#include "server/groups/LedGroup.h"
#include "server/groups/MenuOutputGroup.h"
#include "server/groups/OutputGroup.h"
#include "server/groups/ProgAuthorityGroup.h"
#include "server/groups/ReplySplitter.h"
#include "server/groups/ScheduleGroup16.h"
#include "server/groups/SensorGroup16.h"
#include "tools/panelsim/SimGroup.h"

#include <QtTest>
#include <algorithm>

using namespace GroupTestAccount;
using namespace ProgrammingPanel;

namespace
{
using Key = PanelMemory::Key;
using Snapshot = QMap<Key, QByteArray>;

// A record group of a revision as a transfer would make it.
std::unique_ptr<RecordGroup> groupOf(const QString &name, int revision)
{
    // Revision 6 and above gets the classes ending in 16. Event masks have one more step: 3 to 5
    // gives EventMaskGroup13, anything lower the plain EventMaskGroup.
    const bool rev16 = revision >= 6;
    if (name == QLatin1String("MenuOutput"))
        return std::make_unique<MenuOutputGroup>();
    // The two branches have different types; this works because a pointer to the 16 class converts
    // to a pointer to the plain class it derives from.
    if (name == QLatin1String("Schedule"))
        return rev16 ? std::make_unique<ScheduleGroup16>() : std::make_unique<ScheduleGroup>();
    if (name == QLatin1String("EventMask")) {
        if (rev16)
            return std::make_unique<EventMaskGroup16>();
        return revision >= 3 ? std::make_unique<EventMaskGroup13>() : std::make_unique<EventMaskGroup>();
    }
    if (name == QLatin1String("AlarmPriority"))
        return std::make_unique<AlarmPriorityGroup>();
    if (name == QLatin1String("Holiday"))
        return std::make_unique<HolidayGroup>();
    if (name == QLatin1String("Led"))
        return std::make_unique<LedGroup>();
    if (name == QLatin1String("Authority"))
        return std::make_unique<ProgAuthorityGroup>();
    if (name == QLatin1String("BusText"))
        return std::make_unique<BusModuleTextGroup>();
    if (name == QLatin1String("Action"))
        return rev16 ? std::make_unique<ActionGroup16>() : std::make_unique<ActionGroup>();
    if (name == QLatin1String("Output"))
        return std::make_unique<OutputGroup>();
    if (name == QLatin1String("FixedOutput"))
        return std::make_unique<FixedOutputGroup>();
    if (name == QLatin1String("Buddy"))
        return std::make_unique<BuddyGroup>();
    if (name == QLatin1String("Sensor"))
        return rev16 ? std::make_unique<SensorGroup16>() : std::make_unique<SensorGroup>();
    if (name == QLatin1String("AccessCode"))
        return std::make_unique<AccessCodeGroup>();
    // The test dereferences the result without a check, so a name added to its data needs a branch
    // above.
    return nullptr;
}

// The simulator's own model of the group: its record groups, and the
// buddies, zones and access codes among its item groups.
struct SimModel {
    // Two functions with the group already bound, so that the test need not know which of the
    // simulator's two registries it came from.
    std::function<void(PanelMemory &, int revision, int seed)> fill;
    std::function<Snapshot(const PanelMemory &, int revision)> snapshot;
};

SimModel simModelOf(const QString &name)
{
    // Record groups are searched first and the item groups only if that finds nothing. The lambdas
    // hold the bare pointer, so the group found has to outlive the model.
    if (const SimRecordGroup *g = SimRecordGroup::find(name))
        return { [g](PanelMemory &m, int r, int s) { g->fill(m, r, s); },
            [g](const PanelMemory &m, int r) { return g->snapshot(m, r); } };
    const SimGroup *g = SimGroup::find(name);
    return { [g](PanelMemory &m, int r, int s) { g->fill(m, r, s); },
        [g](const PanelMemory &m, int r) { return g->snapshot(m, r); } };
}

// The elements a body of reads asks for, head by head.
QList<Key> readKeys(const QByteArray &body)
{
    // Each head is three bytes, then as many index bytes as the element needs. The bytes 05 34 12
    // give first 5 and id 0x1234, low byte first. An empty list means that the body was empty or
    // could not be read to its end, and the caller treats it as a failure.
    QList<Key> keys;
    int pos = 0;
    while (pos + 3 <= body.size()) {
        Key key;
        key.first = uint8_t(body.at(pos));
        // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would be
        // extended with ones and spoil the other half of the id.
        key.id = uint16_t(uint8_t(body.at(pos + 1)) | (uint8_t(body.at(pos + 2)) << 8));
        const int n = PanelMemory::indexBytes(key.first, key.id);
        // Stops on an element the memory has no index size for, and on an index that would run
        // past the end of the body.
        if (n < 0 || pos + 3 + n > body.size())
            return {};
        key.index = body.mid(pos + 3, n);
        keys.append(key);
        pos += 3 + n;
    }
    // One or two bytes left over are too short for a head and end the loop early; the whole body
    // is then rejected rather than its readable part returned.
    return pos == body.size() ? keys : QList<Key>();
}
} // namespace

// Every record group's layout against the simulator's independent model of
// the same records, for each panel revision from 1.3 to 1.6: the reads ask
// for exactly the panel's elements, and what an upload stores a download
// writes back byte for byte.
class tst_RecordGroup : public QObject
{
    Q_OBJECT

    // One database for every row, a new account each: a database per row
    // would cost more than the rows themselves.
    std::unique_ptr<GroupBench> m_bench;
    // Number of the last account made. It is raised before use, so the first account is 00000001.
    int m_accounts = 0;

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        m_bench = std::make_unique<GroupBench>();
    }

    void cleanupTestCase() { m_bench.reset(); }

    void layoutAgainstThePanel_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("bufferSize");
        const char *const groups[]
            = { "MenuOutput", "Schedule", "EventMask", "AlarmPriority", "Holiday", "Led", "Authority",
                  "BusText", "Action", "Output", "FixedOutput", "Buddy", "Sensor", "AccessCode" };
        for (const char *group : groups) {
            // Thirteen groups with four revisions and two buffer sizes give 104 rows; Led, with
            // revision 6 alone, adds two.
            for (int revision = 3; revision <= 6; ++revision) {
                // LEDs exist from revision 1.6 on.
                if (QLatin1String(group) == QLatin1String("Led") && revision < 6)
                    continue;
                for (int size : { 100, 8192 })
                    QTest::addRow("%s 1.%d buffer %d", group, revision, size)
                        << QString::fromLatin1(group) << revision << size;
            }
        }
    }

    void layoutAgainstThePanel()
    {
        QFETCH(QString, group);
        QFETCH(int, revision);
        QFETCH(int, bufferSize);
        const SimModel sim = simModelOf(group);
        const Counts counts;
        PanelMemory panel = memoryOf(counts);
        sim.fill(panel, revision, 11);
        const Snapshot was = sim.snapshot(panel, revision);
        QVERIFY(!was.isEmpty());

        GroupBench &bench = *m_bench;
        bench.limits = limitsOf(counts);
        // The number of sensors is counted in the filled panel rather than taken from counts, so
        // this has to follow both the fill and the assignment of the limits, which would overwrite
        // it.
        bench.limits.setWord(PanelLimits::Sensors, quint16(SimGroup::count(panel, 2)));
        // The bench is shared, so statements left by a row that failed halfway must not be written
        // for this one.
        bench.queue.clear();
        const qint32 account
            = createEmpty(bench.db(), QStringLiteral("%1").arg(++m_accounts, 8, 10, QLatin1Char('0')));
        // The log also goes on from row to row, so the checks below compare its length with this
        // mark instead of expecting it to be empty.
        const qsizetype logged = bench.log.rows().size();

        auto upload = groupOf(group, revision);
        bench.attach(*upload, account, bufferSize);
        BatchList reads;
        QVERIFY(upload->BuildUploadRequests(reads));
        QList<Key> asked;
        for (const QByteArray &body : std::as_const(reads)) {
            QVERIFY(body.size() <= bufferSize);
            const QList<Key> keys = readKeys(body);
            QVERIFY2(!keys.isEmpty(), body.toHex().constData());
            asked += keys;
            QByteArray reply;
            QVERIFY(panel.read(body, &reply));
            QList<UploadRecord> records;
            // Returning true lets the splitter go on to the next record. The records are parsed
            // within the same pass of the loop, while the reply they were cut from still exists.
            const auto split = ReplySplitter::split(reply, [&](const UploadRecord &r) {
                records.append(r);
                return true;
            });
            QVERIFY2(split.ok, qPrintable(split.errorString));
            QVERIFY(upload->ParseReplies(records.constData(), int(records.size())));
        }
        // The order of the reads is left open, so the keys are sorted to match the ascending keys
        // of the map. Duplicates stay in the list, so an element asked for twice fails just as a
        // missing one does.
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, was.keys());
        // Puts the parsed rows into the database; without it the download would find an account
        // with nothing uploaded.
        bench.write();
        QVERIFY2(bench.log.rows().size() == logged, qPrintable(bench.log.rows().join(u'\n')));

        auto download = groupOf(group, revision);
        bench.attach(*download, account, bufferSize);
        BatchList writes;
        // Some layouts cannot be downloaded. For them BuildDownload has to refuse, and there is
        // nothing to compare afterwards.
        if (upload->layout().download == RecordLayout::Download::None) {
            QVERIFY(!download->BuildDownload(writes));
            return;
        }
        QVERIFY(download->BuildDownload(writes));
        // Starts from unfilled memory, so the bytes compared below were put there by the write
        // requests.
        PanelMemory programmed = memoryOf(counts);
        for (const QByteArray &body : std::as_const(writes)) {
            QVERIFY(body.size() <= bufferSize);
            QVERIFY2(programmed.write(body), body.toHex().constData());
        }
        const Snapshot now = sim.snapshot(programmed, revision);
        // An element absent from the programmed memory is read as empty, so it fails unless the
        // first panel's element was empty as well.
        for (auto it = was.cbegin(); it != was.cend(); ++it)
            QVERIFY2(now.value(it.key()) == it.value(),
                qPrintable(QStringLiteral("%1: %2 became %3")
                               .arg(describe(it.key()), QString::fromLatin1(it.value().toHex()),
                                   QString::fromLatin1(now.value(it.key()).toHex()))));
        QVERIFY2(bench.log.rows().size() == logged, qPrintable(bench.log.rows().join(u'\n')));
    }
};

QTEST_MAIN(tst_RecordGroup)
#include "tst_RecordGroup.moc"
