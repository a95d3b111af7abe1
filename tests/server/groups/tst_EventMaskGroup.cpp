/*
 * Checks which event masks each panel revision reports and how a mask byte travels between panel
 * and database. The group lists its events from the layout and the partition limit, and uploads,
 * parsing and downloads follow that list. Parsed replies are only queued, so GroupBench has to
 * write them before rows can be read back. A download needs a row for each event and fails when
 * one is missing.
 */
#include "GroupBench.h"
#include "ProgrammingPanel.h"
#include "server/groups/EventMaskGroup13.h"
#include "server/groups/EventMaskGroup16.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
// Revisions 3 to 5 share one layout and anything below 3 uses the base one, so revision 4 in a
// later test means EventMaskGroup13.
std::unique_ptr<EventMaskGroup> layout(int revision)
{
    if (revision >= 6)
        return std::make_unique<EventMaskGroup16>();
    if (revision >= 3)
        return std::make_unique<EventMaskGroup13>();
    return std::make_unique<EventMaskGroup>();
}

// Counts the events of partition 0, which are the system's, and of partition 1. Events of higher
// partitions would repeat the same kinds and inflate the count.
int countOf(const QList<EventMaskGroup::Event> &events, int general)
{
    return int(std::count_if(events.cbegin(), events.cend(),
        [&](const EventMaskGroup::Event &e) { return e.partition <= 1 && e.general == general; }));
}
} // namespace

class tst_EventMaskGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void layoutFollowsTheRevision_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("partitionEvents");
        QTest::addColumn<int>("systemTroubles");
        QTest::addColumn<int>("systemEvents");
        QTest::newRow("1.6") << 6 << 17 << 50 << 7;
        QTest::newRow("1.3") << 3 << 15 << 43 << 7;
        QTest::newRow("1.1") << 2 << 15 << 34 << 5;
    }

    void layoutFollowsTheRevision()
    {
        QFETCH(int, revision);
        QFETCH(int, partitionEvents);
        QFETCH(int, systemTroubles);
        QFETCH(int, systemEvents);
        GroupBench bench;
        // With one partition the partition events appear exactly once, so the counts do not depend
        // on the panel's size.
        bench.limits.setWord(PanelLimits::Partitions, 1);
        auto group = layout(revision);
        bench.attach(*group, 7);
        const auto events = group->events();
        QCOMPARE(countOf(events, 13), partitionEvents);
        QCOMPARE(countOf(events, 15), systemTroubles);
        QCOMPARE(countOf(events, 16), systemTroubles);
        QCOMPARE(countOf(events, 18), systemEvents);
        // System events come first and partition events last. The other tests rely on this order
        // when they compare the start and end of a body.
        QCOMPARE(events.first().partition, 0);
        QCOMPARE(events.first().general, 15);
        QCOMPARE(events.last().general, 14);
    }

    void noPartitionsReadsTheSystemEventsOnly()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        auto group = layout(6);
        bench.attach(*group, account);
        BatchList reads;
        QVERIFY(group->BuildUploadRequests(reads));
        const QByteArray all = GroupBench::joined(reads);
        // A read is six bytes: 0x2F, group 10, a zero, then partition, general and specific
        // number. The partition limit was never set, so only the 128 system events remain, giving
        // 768 bytes.
        QCOMPARE(all.size(), (50 + 50 + 16 + 7 + 5) * 6);
        QCOMPARE(all.left(6), b({ 0x2F, 10, 0, 0, 15, 0 }));
        QCOMPARE(all.right(6), b({ 0x2F, 10, 0, 0, 19, 4 }));
    }

    void maskBitsBothWays()
    {
        GroupBench bench;
        const qint32 account = AccountFixture::create(bench.db(), QStringLiteral("00004321"));
        EventMaskRows::layOut(bench.db(), account, 1);
        // The limit has to agree with the one partition laid out above, or the group would list
        // events that have no rows.
        bench.limits.setWord(PanelLimits::Partitions, 1);
        auto upload = layout(6);
        bench.attach(*upload, account);
        BatchList reads;
        QVERIFY(upload->BuildUploadRequests(reads));
        // Every event reported: 0x81 for the first, every bit for the others
        // (bit 1 carries nothing), nothing for the last.
        QList<UploadRecord> records;
        const auto events = upload->events();
        for (qsizetype i = 0; i < events.size(); ++i) {
            const auto &e = events.at(i);
            // The first mask has only its two outer bits set, which shows that each bit reaches
            // its own column. The empty mask at the end makes the group leave that event without a
            // row.
            const QByteArray mask = i == 0 ? b({ 0x81 })
                : i + 1 == events.size()   ? QByteArray()
                                           : b({ 0xFF });
            records << GroupBench::record(0x2F, 10, b({ e.partition, e.general, e.specific }), mask);
        }
        QVERIFY(upload->ParseReplies(records.constData(), int(records.size())));
        // Until this call the parsed rows exist only as queued statements.
        bench.write();
        const auto rows
            = GroupTestAccount::rows(bench.db(), QStringLiteral("tblEventReportingMask"), account);
        // One row fewer than events: the one with the empty mask is gone, although it had a row
        // before the upload.
        QCOMPARE(rows.size(), events.size() - 1);
        const QVariantMap &first = rows.first();
        for (const char *column :
            { "Report2Phone2", "Print", "StoreInHistoryBuffer", "Report2Pager", "Report2Buddy" })
            QCOMPARE(first.value(QLatin1String(column)).toInt(), 0);
        QCOMPARE(first.value(QStringLiteral("Report2Phone1")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("HighPriority")).toInt(), 1);
        // Notes of the events reported again stay; EventMaskRows::layOut noted every third row.
        QCOMPARE(rows.at(2).value(QStringLiteral("Notes")).toString(), QStringLiteral("mask 3, it's noted"));

        // The event the panel left empty has no row now: the download stops there.
        auto download = layout(6);
        // The small limit spreads the writes over many bodies, so some are already complete when
        // the missing row is met.
        bench.attach(*download, account, 100);
        BatchList writes;
        QVERIFY(!download->BuildDownload(writes));
        QCOMPARE(bench.log.rows(),
            QStringList {
                QStringLiteral("Missing Data in tblEventReportingMask Table For Current Account") });
        // The bodies completed before it stay: every mask 0x81 or 0xFD.
        const QByteArray all = GroupBench::joined(writes);
        QVERIFY(!all.isEmpty());
        // A write is the six address bytes, the length 1 and the mask, eight bytes in all, which
        // is why the loop below advances by eight and looks at the eighth.
        QCOMPARE(all.left(8), b({ 0x2F, 10, 0, 0, 15, 0, 1, 0x81 }));
        for (qsizetype at = 8; at < all.size(); at += 8)
            QCOMPARE(uint8_t(all.at(at + 7)), uint8_t(0xFD));
    }

    void emptyTableIsNoData()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        auto group = layout(4);
        bench.attach(*group, account);
        BatchList writes;
        QVERIFY(!group->BuildDownload(writes));
        // A table without any row gets a different message from a table lacking a single event.
        QCOMPARE(bench.log.rows(),
            QStringList {
                QStringLiteral("Found No Data in tblEventReportingMask Table For Current Account") });
    }
};

QTEST_MAIN(tst_EventMaskGroup)
#include "tst_EventMaskGroup.moc"
