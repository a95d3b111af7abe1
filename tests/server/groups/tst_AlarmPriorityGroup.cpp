/*
 * Checks the alarm priorities, one packed byte for each of the 39 specific types, 0 to 38, of a
 * partition. Uploaded bytes are unpacked into three columns, and downloads pack the columns again.
 * The download expects the table to hold the types of all partitions without a gap or a surplus
 * row, and the last test shows it failing when the rows do not line up with the panel's count.
 */
#include "GroupBench.h"
#include "server/groups/AlarmPriorityGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
void insertPriority(
    DbConnection &db, qint32 account, int partition, int specific, int notAbortable, int delay, int priority)
{
    // The values are bound by position, so they must stay in the order of the column list.
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(q(QStringLiteral("tblEventAlarmPriority")),
                    TableCatalog::quotedList({ "AccountId", "PartitionNumber", "SpecificType", "NotAbortable",
                        "ReportingDelay", "Priority" })),
        { account, partition, specific, notAbortable, delay, priority });
}
} // namespace

class tst_AlarmPriorityGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void priorityByteBothWays()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Partitions, 1);
        AlarmPriorityGroup upload;
        bench.attach(upload, account);
        BatchList reads;
        QVERIFY(upload.BuildUploadRequests(reads));
        // One partition has 39 reads of five bytes, the specific type being the last byte of the
        // address.
        QCOMPARE(GroupBench::joined(reads).size(), 39 * 5);
        // 0x7A is 0111 1010: bit 6 is NotAbortable, bits 4 and 5 hold the delay, 3, and the low
        // four bits the priority, 10. 0xFA differs in bit 7 alone and must give the same row. The
        // empty reply stores none.
        const UploadRecord records[] = { GroupBench::record(0x2F, 11, b({ 1, 0 }), b({ 0x7A })),
            GroupBench::record(0x2F, 11, b({ 1, 1 }), b({ 0xFA })),
            GroupBench::record(0x2F, 11, b({ 1, 2 }), QByteArray()) };
        QVERIFY(upload.ParseReplies(records, 3));
        bench.write();
        const auto rows
            = GroupTestAccount::rows(bench.db(), QStringLiteral("tblEventAlarmPriority"), account);
        QCOMPARE(rows.size(), 2);
        for (const QVariantMap &row : rows) { // bit 7 means nothing
            QCOMPARE(row.value(QStringLiteral("NotAbortable")).toInt(), 1);
            QCOMPARE(row.value(QStringLiteral("ReportingDelay")).toInt(), 3);
            QCOMPARE(row.value(QStringLiteral("Priority")).toInt(), 10);
        }
    }

    // Only the low bits of the delay and the priority are sent.
    void downloadSendsTheLowBits()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Partitions, 1);
        // Type 0 gets values too large for their fields, while the other types get a plain
        // priority of 1.
        for (int s = 0; s < 39; ++s)
            insertPriority(bench.db(), account, 1, s, s == 0 ? -1 : 0, s == 0 ? 5 : 0, s == 0 ? 18 : 1);
        AlarmPriorityGroup group;
        bench.attach(group, account);
        BatchList writes;
        QVERIFY(group.BuildDownload(writes));
        const QByteArray all = GroupBench::joined(writes);
        QCOMPARE(all.size(), 39 * 7);
        // The flag -1 sets 0x40, the delay 5 is cut to two bits, giving 1 or 0x10, and the
        // priority 18 is cut to four bits, giving 2. The byte sent is 0x52.
        QCOMPARE(all.left(7), b({ 0x2F, 11, 0, 1, 0, 1, 0x40 | 0x10 | 2 }));
        QCOMPARE(all.right(7), b({ 0x2F, 11, 0, 1, 38, 1, 1 }));
    }

    void tableMustHoldEveryTypeInOrder_data()
    {
        QTest::addColumn<int>("partitions");
        QTest::addColumn<QString>("logText");
        // An empty log text stands for a download that must succeed.
        QTest::newRow("type 39 where partition 2 begins")
            << 2 << "Missing Data in tblEventAlarmPriority Table For Current Account";
        QTest::newRow("no partitions") << 0 << "";
    }

    void tableMustHoldEveryTypeInOrder()
    {
        QFETCH(int, partitions);
        QFETCH(QString, logText);
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Partitions, quint16(partitions));
        // These are 40 rows, one more than a partition has. With two partitions, type 39 of
        // partition 1 turns up where type 0 of partition 2 is due, and the build fails. With no
        // partitions the rows do not matter and nothing is written.
        for (int s = 0; s <= 39; ++s)
            insertPriority(bench.db(), account, 1, s, 0, 1, 2);
        AlarmPriorityGroup group;
        bench.attach(group, account);
        BatchList writes;
        QCOMPARE(group.BuildDownload(writes), logText.isEmpty());
        QCOMPARE(bench.log.rows(), logText.isEmpty() ? QStringList() : QStringList { logText });
        if (logText.isEmpty())
            QVERIFY(writes.isEmpty());
    }
};

QTEST_MAIN(tst_AlarmPriorityGroup)
#include "tst_AlarmPriorityGroup.moc"
