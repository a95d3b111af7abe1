/*
 * Drives HolidayGroup in both directions through a GroupBench over a test database. Rows are
 * inserted first, the panel limits fix how many slots are asked for, and hand-made records stand
 * in for the panel's replies. The download then starts from the rows which the upload left, so its
 * expected bytes depend on the upload half having run.
 */
#include "GroupBench.h"
#include "server/groups/HolidayGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
// Partition, month and day are fixed at 1, so a different date in a row after an upload must have
// come from a reply record.
void insertHoliday(DbConnection &db, qint32 account, int list, int holiday, const QString &notes)
{
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, 1, ?, ?, 1, 1, ?)")
                .arg(q(QStringLiteral("tblHoliday")),
                    TableCatalog::quotedList({ "AccountId", "PartitionNumber", "ListNumber", "HolidayNumber",
                        "Month", "Day", "Notes" })),
        { account, list, holiday, notes });
}
} // namespace

class tst_HolidayGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void holidaysBothWaysWithTheirNotes()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        insertHoliday(bench.db(), account, 1, 5, QStringLiteral("gone"));
        insertHoliday(bench.db(), account, 2, 3, QStringLiteral("Boxing Day, 'UK'"));
        bench.limits.setWord(PanelLimits::Partitions, 2);
        bench.limits.setWord(PanelLimits::HolidayLists, 2);
        bench.limits.setWord(PanelLimits::HolidaysPerList, 5);
        HolidayGroup upload;
        bench.attach(upload, account);
        BatchList reads;
        QVERIFY(upload.BuildUploadRequests(reads));
        const QByteArray all = GroupBench::joined(reads);
        // 2 partitions x 2 lists x 5 holidays make 20 requests of 6 bytes. Holidays run fastest,
        // so the fifth request is (1, 1, 5) and the sixth (1, 2, 1).
        QCOMPARE(all.size(), 20 * 6);
        QCOMPARE(all.mid(4 * 6, 12), b({ 0x2F, 12, 0, 1, 1, 5, 0x2F, 12, 0, 1, 2, 1 }));
        // An empty record removes holiday (1, 1, 5). The other carries month 12 and day 26; its
        // third byte, 9, is ignored.
        const UploadRecord records[] = { GroupBench::record(0x2F, 12, b({ 1, 1, 5 }), QByteArray()),
            GroupBench::record(0x2F, 12, b({ 1, 2, 3 }), b({ 12, 26, 9 })) };
        QVERIFY(upload.ParseReplies(records, 2));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblHoliday"), account);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("Month")).toInt(), 12);
        QCOMPARE(rows.first().value(QStringLiteral("Day")).toInt(), 26);
        QCOMPARE(rows.first().value(QStringLiteral("Notes")).toString(), QStringLiteral("Boxing Day, 'UK'"));

        HolidayGroup download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(download.BuildDownload(writes));
        const QByteArray sent = GroupBench::joined(writes);
        // 19 slots without a holiday take 7 bytes each, ending in length 0; the stored one takes
        // 9. Seven slots precede (1, 2, 3), hence offset 49.
        QCOMPARE(sent.size(), 19 * 7 + 9);
        QCOMPARE(sent.mid(7 * 7, 9), b({ 0x2F, 12, 0, 1, 2, 3, 2, 12, 26 }));
    }

    void shortHolidayFailsTheGroup()
    {
        GroupBench bench;
        HolidayGroup group;
        bench.attach(group, 7);
        const UploadRecord r = GroupBench::record(0x2F, 12, b({ 1, 1, 1 }), b({ 12 }));
        QVERIFY(!group.ParseReplies(&r, 1));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for Holiday Group.") });
    }
};

QTEST_MAIN(tst_HolidayGroup)
#include "tst_HolidayGroup.moc"
