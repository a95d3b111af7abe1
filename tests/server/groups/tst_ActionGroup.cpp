/*
 * Checks the action records, which tie an output of a partition or an access code to 32 schedule
 * flags. The tests cover which slots are asked for in both layouts, the way of the flags from
 * reply to row and back to the panel, and the refusal of a short reply. Upload and download visit
 * the slots in different orders: outputs come first when reading, access codes first when writing.
 */
#include "GroupBench.h"
#include "server/groups/ActionGroup16.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
QByteArray key(int partition, int type, int number)
{
    // Type 0 is an output and type 1 an access code. The number goes low byte first, so 300 gives
    // 0x2C 0x01.
    return b({ partition, type, number & 0xFF, number >> 8 });
}
} // namespace

class tst_ActionGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void slotsOfEachLayout_data()
    {
        QTest::addColumn<bool>("rev16");
        QTest::addColumn<int>("firstCode");
        QTest::newRow("before 1.6") << false << 5;
        QTest::newRow("1.6") << true << 6;
    }

    void slotsOfEachLayout()
    {
        QFETCH(bool, rev16);
        QFETCH(int, firstCode);
        GroupBench bench;
        bench.limits.setWord(PanelLimits::Partitions, 4);
        bench.limits.setWord(PanelLimits::AccessCodes, 20);
        std::unique_ptr<ActionGroup> group
            = rev16 ? std::make_unique<ActionGroup16>() : std::make_unique<ActionGroup>();
        bench.attach(*group, 7);
        BatchList reads;
        QVERIFY(group->BuildUploadRequests(reads));
        const QByteArray all = GroupBench::joined(reads);
        // Four partitions of 40 outputs make 160 slots, and the codes run from firstCode to 19. At
        // 7 bytes a read that is 175 reads before 1.6 and 174 from 1.6 on.
        QCOMPARE(all.size(), (160 + 20 - firstCode) * 7);
        // This spans the seam between the two kinds: the last output of partition 4, then the
        // first code, which is asked for under partition 0.
        QCOMPARE(all.mid(159 * 7, 14),
            b({ 0x2F, 6, 0 }) + key(4, 0, 40) + b({ 0x2F, 6, 0 }) + key(0, 1, firstCode));
        QCOMPARE(all.right(7), b({ 0x2F, 6, 0 }) + key(0, 1, 19));
    }

    void flagsBothWaysAccessCodesFirstOnDownload()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Partitions, 1);
        bench.limits.setWord(PanelLimits::AccessCodes, 5);
        ActionGroup16 upload;
        bench.attach(upload, account);
        BatchList reads;
        QVERIFY(upload.BuildUploadRequests(reads));
        // The flags start at the lowest bit of the first byte: bit 0 is Schedule1, bit 7 of the
        // fourth byte Schedule32, and bit 1 of the second byte Schedule10. The fifth byte, 0x77,
        // is ignored, and the empty reply stores no row.
        const UploadRecord records[] = {
            GroupBench::record(0x2F, 6, key(1, 0, 1), b({ 0x01, 0x00, 0x00, 0x80, 0x77 })),
            GroupBench::record(0x2F, 6, key(1, 0, 2), QByteArray()),
            GroupBench::record(0x2F, 6, key(0, 1, 4), b({ 0x00, 0x02, 0x00, 0x00 })),
        };
        QVERIFY(upload.ParseReplies(records, 3));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblAction"), account);
        QCOMPARE(rows.size(), 2);
        // The code action comes first because its partition is 0.
        const QVariantMap &output = rows.at(1);
        for (int s = 1; s <= 32; ++s)
            QCOMPARE(output.value(QStringLiteral("Schedule%1").arg(s)).toInt(), s == 1 || s == 32 ? 1 : 0);
        QCOMPARE(rows.at(0).value(QStringLiteral("Schedule10")).toInt(), 1);
        // A code action stored under a partition is never sent.
        bench.db().exec(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = 1")
                            .arg(q(QStringLiteral("tblAction")), q(QStringLiteral("PartitionNumber")),
                                q(QStringLiteral("ObjectType"))));

        ActionGroup16 download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(download.BuildDownload(writes));
        // With five access codes, codes 3 and 4 are written, both empty since the stored action of
        // code 4 was moved to partition 1. The added char(0) is a real length byte. Output 1 gets
        // its four flag bytes back and outputs 2 to 40 are cleared.
        QByteArray expected
            = b({ 0x2F, 6, 0 }) + key(0, 1, 3) + char(0) + b({ 0x2F, 6, 0 }) + key(0, 1, 4) + char(0);
        expected += b({ 0x2F, 6, 0 }) + key(1, 0, 1) + b({ 4, 0x01, 0x00, 0x00, 0x80 });
        for (int n = 2; n <= 40; ++n)
            expected += b({ 0x2F, 6, 0 }) + key(1, 0, n) + char(0);
        QCOMPARE(GroupBench::joined(writes).toHex(' '), expected.toHex(' '));
    }

    void shortActionFailsTheGroup()
    {
        GroupBench bench;
        ActionGroup group;
        bench.attach(group, 7);
        // Three bytes cannot hold the 32 flags. More than four, or none, are accepted above.
        const UploadRecord r = GroupBench::record(0x2F, 6, key(1, 0, 1), b({ 1, 2, 3 }));
        QVERIFY(!group.ParseReplies(&r, 1));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for Action Group.") });
    }
};

QTEST_MAIN(tst_ActionGroup)
#include "tst_ActionGroup.moc"
