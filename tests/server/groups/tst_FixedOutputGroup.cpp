/*
 * Sends fixed output mappings from panel to database and back, comparing the final bytes with what
 * was uploaded. Records are parsed into the queue, written by GroupBench and then read by a second
 * group, so nothing held in the first group can hide a storage error. Both directions cover each
 * partition with three output types.
 */
#include "GroupBench.h"
#include "server/groups/FixedOutputGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

class tst_FixedOutputGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    // Output types go out as 0 to 2; mappings travel unchanged, only the
    // first five bytes of a longer record.
    void mappingsBothWays()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Partitions, 3);
        FixedOutputGroup upload;
        bench.attach(upload, account);
        BatchList reads;
        QVERIFY(upload.BuildUploadRequests(reads));
        QCOMPARE(GroupBench::joined(reads).left(15),
            b({ 0x2F, 0x15, 0, 1, 0, 0x2F, 0x15, 0, 1, 1, 0x2F, 0x15, 0, 1, 2 }));
        // Three partitions with three output types make nine reads of five bytes each.
        QCOMPARE(GroupBench::joined(reads).size(), 9 * 5);
        // A record longer than needed, an exact one and an empty one. The sixth byte of the first
        // must not come back in the download.
        const UploadRecord records[] = { GroupBench::record(0x2F, 0x15, b({ 2, 0 }), b({ 1, 2, 3, 4, 5, 6 })),
            GroupBench::record(0x2F, 0x15, b({ 2, 2 }), b({ 9, 8, 7, 6, 5 })),
            GroupBench::record(0x2F, 0x15, b({ 3, 1 }), QByteArray()) };
        QVERIFY(upload.ParseReplies(records, 3));
        bench.write();
        FixedOutputGroup download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(download.BuildDownload(writes));
        QByteArray expected;
        // The download covers all nine combinations. Those without a mapping, whether reported
        // empty or never reported, go out with length zero.
        for (int p = 1; p <= 3; ++p) {
            for (int t = 0; t <= 2; ++t) {
                expected += b({ 0x2F, 0x15, 0, p, t });
                if (p == 2 && t == 0)
                    expected += b({ 5, 1, 2, 3, 4, 5 });
                else if (p == 2 && t == 2)
                    expected += b({ 5, 9, 8, 7, 6, 5 });
                else
                    expected += char(0);
            }
        }
        // Compared as hex text so that a failure shows readable bytes.
        QCOMPARE(GroupBench::joined(writes).toHex(' '), expected.toHex(' '));
    }

    void shortMappingFailsTheGroup()
    {
        GroupBench bench;
        FixedOutputGroup group;
        bench.attach(group, 7);
        // Four bytes are one short. Extra bytes are cut off, but missing ones fail the group and
        // are logged.
        const UploadRecord r = GroupBench::record(0x2F, 0x15, b({ 1, 0 }), b({ 1, 2, 3, 4 }));
        QVERIFY(!group.ParseReplies(&r, 1));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for Fixed Program Group.") });
    }
};

QTEST_MAIN(tst_FixedOutputGroup)
#include "tst_FixedOutputGroup.moc"
