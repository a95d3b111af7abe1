/*
 * Checks how the panel's event ring is read, dated and stored. The group starts at the history
 * pointer, wraps at the ring's size and hands out one body per call, with a DELETE of the old rows
 * queued on the first. Parsed events are numbered from the pointer and stay in the queue until
 * they are written. The last test runs a whole transfer against a simulated panel to show that an
 * empty slot stops both parsing and further requests.
 */
#include "GroupBench.h"
#include "ProgrammingPanel.h"
#include "server/groups/GroupsSetup.h"
#include "server/groups/HistoryGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
// An event record: partition 1, the given date and time bytes, valid.
QByteArray eventRecord(int year, int month, int day, int hour, int minute, int misc = 0)
{
    QByteArray v("\x01\x02\x03\x04\x05\x06\x07", 7);
    v.append(char(misc & 0xFF)).append(char(misc >> 8)).append(char(0x09));
    v.append(char(year))
        .append(char(month))
        .append(char(day))
        .append(char(hour))
        .append(char(minute))
        .append(char(1));
    return v;
}

// A slot number as two bytes, low byte first: 498 = 0x01F2 becomes F2 01.
QByteArray slot(int s)
{
    return QByteArray(1, char(s & 0xFF)) + char(s >> 8);
}
} // namespace

class tst_HistoryGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        Groups::install();
    }

    void readsTheRingFromThePointer()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Events, 500);
        // Two slots before the end of the 500, so the third read has to wrap to slot 0.
        bench.limits.setWord(PanelLimits::HistoryPointer, 498);
        HistoryGroup group;
        bench.attach(group, account, 50);
        BatchList batches;
        QVERIFY(group.BuildUploadRequests(batches));
        QCOMPARE(batches.size(), 1); // one body at a time
        // 50 bytes less 16 for the frame hold one read of 22 reply bytes.
        QCOMPARE(batches.first(), QByteArray("\x2F\x04\x00", 3) + slot(498));
        QCOMPARE(bench.queue.size(), 1); // the DELETE, once
        // Each further call appends the next body to the list, carrying on from the position kept
        // in the group.
        QVERIFY(group.BuildUploadRequests(batches));
        QCOMPARE(batches.last(), QByteArray("\x2F\x04\x00", 3) + slot(499));
        QVERIFY(group.BuildUploadRequests(batches));
        QCOMPARE(batches.last(), QByteArray("\x2F\x04\x00", 3) + slot(0));
        // A second DELETE would remove events stored from earlier bodies, so it must not be queued
        // again.
        QCOMPARE(bench.queue.size(), 1);

        // Slot 499 is left out on purpose, to show that the numbering follows the slot and not the
        // order of arrival.
        const UploadRecord records[]
            = { GroupBench::record(0x2F, 4, slot(498), eventRecord(5, 12, 31, 23, 59)),
                  GroupBench::record(0x2F, 4, slot(0), eventRecord(5, 1, 1, 0, 0)) };
        QVERIFY(group.ParseReplies(records, 2));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblHistoryBuffer"), account);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("EventNumber")).toInt(), 1);
        QCOMPARE(rows.at(0).value(QStringLiteral("Date")).toDateTime().date(), QDate(2005, 12, 31));
        QCOMPARE(rows.at(0).value(QStringLiteral("Time")).toDateTime().time(), QTime(23, 59));
        // Two of the fixed bytes, 04 and 05, joined low byte first.
        QCOMPARE(rows.at(0).value(QStringLiteral("SensorOrUnitNumber")).toInt(), 0x0504);
        QCOMPARE(rows.at(0).value(QStringLiteral("IsValid")).toInt(), 1);
        // Slot 0 is two steps after 498 in the ring, so it is event 3.
        QCOMPARE(rows.at(1).value(QStringLiteral("EventNumber")).toInt(), 3);
    }

    void noEventsQueuesOnlyTheDelete()
    {
        GroupBench bench;
        HistoryGroup group;
        bench.attach(group, 7);
        BatchList batches;
        QVERIFY(group.BuildUploadRequests(batches));
        // With no events to read the call still succeeds and clears the old rows, but asks the
        // panel for nothing.
        QVERIFY(batches.isEmpty());
        QCOMPARE(bench.queue.size(), 1);
        QVERIFY(bench.queue.first().sql.startsWith(QLatin1String("DELETE")));
    }

    // Dates the panel's bytes cannot mean are stored as no date: the event is
    // kept, marked invalid, and the call goes on.
    void eventDates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("31 December 2005")
            << eventRecord(5, 12, 31, 23, 59) << QDate(2005, 12, 31) << QTime(23, 59);
        // The two-digit year turns over at 30: 0 to 29 belong to the 2000s and 30 to 99 to the
        // 1900s. A year of 100 counts as no date.
        QTest::newRow("year 29 is 2029") << eventRecord(29, 6, 1, 8, 0) << QDate(2029, 6, 1) << QTime(8, 0);
        QTest::newRow("year 30 is 1930") << eventRecord(30, 6, 1, 8, 0) << QDate(1930, 6, 1) << QTime(8, 0);
        QTest::newRow("29 February 2000") << eventRecord(0, 2, 29, 1, 2) << QDate(2000, 2, 29) << QTime(1, 2);
        // 2000 is a leap year and 2001 is not, so the same day and month are stored once and
        // refused once.
        QTest::newRow("29 February 2001") << eventRecord(1, 2, 29, 1, 2) << QDate() << QTime();
        QTest::newRow("31 February") << eventRecord(5, 2, 31, 12, 0) << QDate() << QTime();
        QTest::newRow("31 April") << eventRecord(5, 4, 31, 12, 0) << QDate() << QTime();
        QTest::newRow("month 0") << eventRecord(5, 0, 10, 12, 0) << QDate() << QTime();
        QTest::newRow("month 13") << eventRecord(5, 13, 10, 12, 0) << QDate() << QTime();
        QTest::newRow("year 100") << eventRecord(100, 1, 10, 12, 0) << QDate() << QTime();
        // The date itself is possible here, but a bad time discards both.
        QTest::newRow("hour 24") << eventRecord(5, 1, 10, 24, 0) << QDate() << QTime();
        QTest::newRow("minute 60") << eventRecord(5, 1, 10, 23, 60) << QDate() << QTime();
    }

    void eventDates()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Events, 10);
        HistoryGroup group;
        bench.attach(group, account);
        BatchList batches;
        // Called for its effect on the group and the queue: it prepares the upload and queues the
        // DELETE ahead of the event.
        QVERIFY(group.BuildUploadRequests(batches));
        const UploadRecord r = GroupBench::record(0x2F, 4, slot(0), bytes);
        QVERIFY(group.ParseReplies(&r, 1));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblHistoryBuffer"), account);
        QCOMPARE(rows.size(), 1);
        const QVariantMap &row = rows.first();
        QCOMPARE(row.value(QStringLiteral("Date")).isNull(), !date.isValid());
        // Date and time are null together, so the time is checked against the date's validity.
        QCOMPARE(row.value(QStringLiteral("Time")).isNull(), !date.isValid());
        // The record's own valid byte is 1 in each row, so a 0 here comes from the impossible date
        // or time alone.
        QCOMPARE(row.value(QStringLiteral("IsValid")).toInt(), date.isValid() ? 1 : 0);
        if (date.isValid()) {
            QCOMPARE(row.value(QStringLiteral("Date")).toDateTime().date(), date);
            QCOMPARE(row.value(QStringLiteral("Time")).toDateTime().time(), time);
        }
        // The rest of the event is kept even when its date is not.
        QCOMPARE(row.value(QStringLiteral("StatusFlags")).toInt(), 9);
    }

    void shortEventFailsTheGroup()
    {
        GroupBench bench;
        HistoryGroup group;
        bench.limits.setWord(PanelLimits::Events, 10);
        bench.attach(group, 7);
        BatchList batches;
        QVERIFY(group.BuildUploadRequests(batches));
        // The second record is one byte short of 16, after a complete one, so the failure comes in
        // the middle of the batch.
        const UploadRecord records[] = { GroupBench::record(0x2F, 4, slot(0), eventRecord(5, 1, 1, 1, 1)),
            GroupBench::record(0x2F, 4, slot(1), eventRecord(5, 1, 1, 1, 1).left(15)) };
        QVERIFY(!group.ParseReplies(records, 2));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for History Group.") });
        QCOMPARE(bench.queue.size(), 2); // the DELETE and the first event stay queued
    }

    // The first empty slot ends the history for the rest of the upload: the
    // records after it in later slices of the same body, and the bodies not
    // yet sent, are no events.
    void emptySlotEndsTheUploadAcrossSlices_data()
    {
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<int>("endSlot");
        // 8 KB bodies hold 371 reads: slices of 200 and 171 records.
        QTest::newRow("end in the first slice") << 8192 << 150;
        QTest::newRow("end in the second slice") << 8192 << 250;
        // A 512-byte body holds (512 - 16) / 22 = 22 reads, so event 40 falls in the second body.
        QTest::newRow("end in a later body") << 512 << 40;
    }

    void emptySlotEndsTheUploadAcrossSlices()
    {
        QFETCH(int, bufferSize);
        QFETCH(int, endSlot);
        TestHome home;
        TestDatabase database(home, TestDatabase::Content::Schema);
        DbConnection &db = database.connection();
        CapturedLog log;
        const qint32 account = createEmpty(db, QStringLiteral("00000042"));
        ProgrammingPanel::Counts counts;
        counts.events = 500;
        counts.historyPointer = 10;
        PanelMemory memory = ProgrammingPanel::memoryOf(counts);
        // Event i goes to slot (10 + i) % 500, so endSlot counts from the pointer and is not a
        // ring slot: 150 means slot 160. The slots after the empty one hold proper events, so
        // reading on would show up as extra rows. Days stop at 28 to keep each date possible.
        for (int i = 0; i < counts.events; ++i)
            memory.setValue({ 0x2F, 4, slot((counts.historyPointer + i) % counts.events) },
                i == endSlot ? QByteArray() : eventRecord(5, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i));
        PanelCall call;
        QVERIFY(call.connect());
        ProgrammingPanel::load(*call.sim, memory);
        PanelLimits limits = ProgrammingPanel::limitsOf(counts);
        QueuedSqlList queue;
        // The transfer is declared after the limits and the queue it is given pointers to, so it
        // is destroyed before them.
        auto t = GroupTransfer::create(25, 6);
        GroupTransferSetup setup;
        setup.connection = db;
        setup.accountId = quint32(account);
        setup.jobRow = createJob(db, account, { { "HistoryTransferMode", 0 } });
        setup.limits = &limits;
        setup.queuedSql = &queue;
        setup.replyLimit = bufferSize;
        setup.requestLimit = bufferSize;
        t->Attach(setup);
        QCOMPARE(call.run(*t, GroupTransfer::Upload), 1);
        // The upload leaves its statements in the queue; this step puts them into the database so
        // the rows can be counted.
        QCOMPARE(PanelCall::updateDatabase(*t), 1);
        const auto rows = GroupTestAccount::rows(db, QStringLiteral("tblHistoryBuffer"), account);
        QCOMPARE(rows.size(), endSlot);
        QCOMPARE(rows.last().value(QStringLiteral("EventNumber")).toInt(), endSlot);
        // Misc carries the event's index, so the last row is the event just before the empty slot:
        // 149 for an end at 150.
        QCOMPARE(rows.last().value(QStringLiteral("Misc")).toInt(), endSlot - 1);
        QVERIFY(call.titles.contains(QStringLiteral("Uploading History Data From Panel")));
        // No body was asked for after the one that held the end.
        const int perBody = (bufferSize - 16) / 22;
        // For 8192 bytes 150 / 371 + 1 and 250 / 371 + 1 both give one request; for 512 bytes 40 /
        // 22 + 1 gives two.
        QCOMPARE(call.requestSizes.size(), endSlot / perBody + 1);
    }
};

QTEST_MAIN(tst_HistoryGroup)
#include "tst_HistoryGroup.moc"
