/*
 * Checks how schedule slots are requested, stored and sent back, for both the nine-byte layout of
 * ScheduleGroup and the ten-byte one of ScheduleGroup16. The main test makes a full round: a
 * handmade reply is parsed, written to tblSchedule and read back by a second group that builds the
 * download. The other tests look at one part each: slot order, the open/close flag and replies of
 * the wrong length. The bench carries the database, limits and log that the groups of a test
 * share, and the limits are set before requests are built.
 */
#include "GroupBench.h"
#include "server/groups/ScheduleGroup16.h"

#include <QtTest>

using namespace GroupTestAccount;

class tst_ScheduleGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void slotsInKeyOrder()
    {
        GroupBench bench;
        bench.limits.setWord(PanelLimits::Partitions, 2);
        bench.limits.setWord(PanelLimits::Schedules, 8);
        ScheduleGroup group;
        // Account 7 is not created in this test; the expected slots follow from the two limits
        // alone.
        bench.attach(group, 7);
        BatchList reads;
        QVERIFY(group.BuildUploadRequests(reads));
        const QByteArray all = GroupBench::joined(reads);
        // 2 partitions with 8 schedules each make 16 items of 5 bytes, 80 in all.
        QCOMPARE(all.size(), 16 * 5);
        // Offset 35 is the eighth item, where partition 1 ends with schedule 8 and partition 2
        // begins with schedule 1. The schedule number therefore runs fastest.
        QCOMPARE(all.mid(7 * 5, 10), b({ 0x2F, 5, 0, 1, 8, 0x2F, 5, 0, 2, 1 }));
    }

    // Times of 255:255 (or any hour or minute out of range) are no time and
    // go back as 255:255; the open/close flag goes back as 1 or 0.
    void recordBothWays_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("onTime");
        QTest::addColumn<QString>("offTime");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("8:30 to 17:00") << 4 << b({ 0x41, 8, 30, 17, 0, 60, 0x05, 3, 1 }) << "08:30"
                                       << "17:00" << b({ 0x41, 8, 30, 17, 0, 60, 0x05, 3, 1 });
        // Both 255:255 and 24:0 are stored as no time, and both go back as 255:255, so the second
        // pair is not returned as it came.
        QTest::newRow("no times") << 4 << b({ 0x7F, 255, 255, 24, 0, 1, 0x0F, 0, 0 }) << "NULL"
                                  << "NULL" << b({ 0x7F, 255, 255, 255, 255, 1, 0x0F, 0, 0 });
        // Minute 60 voids the first time, but 0:0 is a real midnight and is kept. The last byte 5
        // comes back as 1.
        QTest::newRow("minute 60") << 4 << b({ 0x00, 12, 60, 0, 0, 0, 0, 0, 5 }) << "NULL"
                                   << "00:00" << b({ 0x00, 255, 255, 0, 0, 0, 0, 0, 1 });
        // Revision 6 selects ScheduleGroup16, whose record has a tenth byte; its value 3 must
        // survive the round.
        QTest::newRow("1.6 daylight") << 6 << b({ 0x01, 6, 5, 7, 9, 2, 0x08, 1, 1, 3 }) << "06:05"
                                      << "07:09" << b({ 0x01, 6, 5, 7, 9, 2, 0x08, 1, 1, 3 });
    }

    void recordBothWays()
    {
        QFETCH(int, revision);
        QFETCH(QByteArray, data);
        QFETCH(QString, onTime);
        QFETCH(QString, offTime);
        QFETCH(QByteArray, sent);
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        // The row exists before the upload and its Notes hold a comma and quotes. Finding one row
        // with the same text afterwards shows that the upload updates the row in place and leaves
        // this column alone.
        bench.db().exec(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (?, 1, 1, ?)")
                .arg(q(QStringLiteral("tblSchedule")),
                    TableCatalog::quotedList({ "AccountId", "PartitionNumber", "ScheduleNumber", "Notes" })),
            { account, QStringLiteral("shop hours, 'summer'") });
        bench.limits.setWord(PanelLimits::Partitions, 1);
        bench.limits.setWord(PanelLimits::Schedules, 1);
        std::unique_ptr<ScheduleGroup> upload
            = revision >= 6 ? std::make_unique<ScheduleGroup16>() : std::make_unique<ScheduleGroup>();
        bench.attach(*upload, account);
        BatchList reads;
        QVERIFY(upload->BuildUploadRequests(reads));
        const UploadRecord r = GroupBench::record(0x2F, 5, b({ 1, 1 }), data);
        QVERIFY(upload->ParseReplies(&r, 1));
        // The table is read after this call, and the download further down starts from what it
        // left there.
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblSchedule"), account);
        QCOMPARE(rows.size(), 1);
        const TableDef *def = TableCatalog::table(QStringLiteral("tblSchedule"));
        // Times are compared in the text form normal() gives for the column, which is why a
        // missing time is expected as the text NULL.
        QCOMPARE(normal(*def->column(QStringLiteral("OnTime")), rows.first().value(QStringLiteral("OnTime"))),
            onTime);
        QCOMPARE(
            normal(*def->column(QStringLiteral("OffTime")), rows.first().value(QStringLiteral("OffTime"))),
            offTime);
        // Weekdays are bits of the first byte, from Monday in bit 0 to Sunday in bit 6. 0x41 sets
        // both of these; 0x01 sets Monday alone.
        QCOMPARE(rows.first().value(QStringLiteral("ActiveMonday")).toInt(), int(data.at(0)) & 1);
        QCOMPARE(rows.first().value(QStringLiteral("ActiveSunday")).toInt(), (int(data.at(0)) >> 6) & 1);
        // Bit 2 of the seventh byte: 0x05 gives 1, 0x08 gives 0.
        QCOMPARE(rows.first().value(QStringLiteral("HolidayBSchedule")).toInt(), (int(data.at(6)) >> 2) & 1);
        QCOMPARE(
            rows.first().value(QStringLiteral("Notes")).toString(), QStringLiteral("shop hours, 'summer'"));

        // A new object is used for the way back, so the bytes sent must come from the table and
        // not from anything the uploading group still holds.
        std::unique_ptr<ScheduleGroup> download
            = revision >= 6 ? std::make_unique<ScheduleGroup16>() : std::make_unique<ScheduleGroup>();
        bench.attach(*download, account);
        BatchList writes;
        QVERIFY(download->BuildDownload(writes));
        // The expected record is five item bytes, a length byte of 9 or 10, then the data. Hex
        // text makes a mismatch readable.
        QCOMPARE(GroupBench::joined(writes).toHex(' '),
            (b({ 0x2F, 5, 0, 1, 1 }) + char(sent.size()) + sent).toHex(' '));
    }

    // The schedule page ticks the open/close flag as -1; the panel takes any
    // non-zero value as "yes", sent as 1.
    void openCloseFlagSentAsOne_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("sent");
        QTest::newRow("ticked on the page") << -1 << 1;
        QTest::newRow("from an upload") << 1 << 1;
        QTest::newRow("a panel's other byte") << 5 << 1;
        QTest::newRow("cleared") << 0 << 0;
    }

    void openCloseFlagSentAsOne()
    {
        QFETCH(int, stored);
        QFETCH(int, sent);
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000043"));
        // A weekly schedule with no weekday, no kind and no times.
        const QStringList cleared { "ActiveMonday", "ActiveTuesday", "ActiveWednesday", "ActiveThursday",
            "ActiveFriday", "ActiveSaturday", "ActiveSunday", "NormalSchedule", "HolidayASchedule",
            "HolidayBSchedule", "TemporarySchedule", "ArmingType" };
        QStringList columns { "AccountId", "PartitionNumber", "ScheduleNumber", "Duration",
            "OpenCloseSchedule" };
        columns << cleared;
        // The values must keep the order of the columns: account, then 1 for partition, schedule
        // and duration, then the stored flag. One ", 0" is added for each cleared column, so that
        // list can grow without a change here.
        bench.db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, 1, 1, 1, ?%3)")
                            .arg(q(QStringLiteral("tblSchedule")), TableCatalog::quotedList(columns),
                                QStringLiteral(", 0").repeated(cleared.size())),
            { account, stored });
        bench.limits.setWord(PanelLimits::Partitions, 1);
        bench.limits.setWord(PanelLimits::Schedules, 1);
        ScheduleGroup download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(download.BuildDownload(writes));
        const QByteArray record = GroupBench::joined(writes);
        // Five item bytes, one length byte and nine data bytes make 15, so the flag is the last
        // byte, at index 14.
        QCOMPARE(record.size(), 6 + 9);
        // Six bytes of item and length, then data byte 9.
        QCOMPARE(int(uint8_t(record.at(5 + 9))), sent);
    }

    void lengthOfTheOtherLayoutIsWrong()
    {
        GroupBench bench;
        ScheduleGroup16 group16;
        ScheduleGroup group;
        // Both groups share one bench, so their messages land in the same log and can be counted
        // together.
        bench.attach(group16, 7);
        bench.attach(group, 7);
        const UploadRecord nine = GroupBench::record(0x2F, 5, b({ 1, 1 }), QByteArray(9, '\0'));
        const UploadRecord ten = GroupBench::record(0x2F, 5, b({ 1, 1 }), QByteArray(10, '\0'));
        // Each group gets a record that would fit the other one; neither pads nor trims it, and
        // both report failure.
        QVERIFY(!group16.ParseReplies(&nine, 1));
        QVERIFY(!group.ParseReplies(&ten, 1));
        // The same text is expected twice, once from each refusal.
        QCOMPARE(bench.log.rows(),
            QStringList(2, QStringLiteral("Panel returned incorrect data length for Schedule Group.")));
    }
};

QTEST_MAIN(tst_ScheduleGroup)
#include "tst_ScheduleGroup.moc"
