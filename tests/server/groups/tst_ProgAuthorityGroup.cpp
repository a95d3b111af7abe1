/*
 * Checks how ProgAuthorityGroup moves authority levels between panel records and
 * tblAuthorityLevels, in both directions. Each test builds its own GroupBench, attaches a group to
 * an account, and then inspects the byte batches, table rows or log lines that result. Qt Test
 * runs initTestCase before the other slots, so the database requirement comes first.
 */
#include "GroupBench.h"
#include "server/groups/ProgAuthorityGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

class tst_ProgAuthorityGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void levelBitsBothWays()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::Partitions, 1);
        ProgAuthorityGroup upload;
        bench.attach(upload, account);
        BatchList reads;
        QVERIFY(upload.BuildUploadRequests(reads));
        // Eight levels for the single partition, at five bytes per request.
        QCOMPARE(GroupBench::joined(reads).size(), 8 * 5);
        QList<UploadRecord> records;
        for (int l = 1; l <= 8; ++l)
            records << GroupBench::record(0x2F, 13, b({ 1, l }), l == 1 ? b({ 0x43, 0xFD }) : b({ 0, 0 }));
        QVERIFY(upload.ParseReplies(records.constData(), int(records.size())));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblAuthorityLevels"), account);
        QCOMPARE(rows.size(), 8);
        QStringList set;
        for (const QString &column : rows.first().keys())
            if (column != QLatin1String("AccountId") && column != QLatin1String("PartitionNumber")
                && column != QLatin1String("AuthorityLevel") && rows.first().value(column).toInt() == 1)
                set << column;
        // Five flags survive: three from 0x43 and two from bits 0 and 2 of 0xFD. The comparison is
        // order-sensitive, so the names are listed alphabetically.
        QCOMPARE(set,
            (QStringList { "Level1Arming", "RemoteAccess", "ScheduleMenuAccess", "SensorTest",
                "StandardSensorBypass" }));

        ProgAuthorityGroup download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(download.BuildDownload(writes));
        // Bits 3 to 7 of the second byte carry nothing and go back clear.
        QCOMPARE(GroupBench::joined(writes).left(8), b({ 0x2F, 13, 0, 1, 1, 2, 0x43, 0x05 }));
    }

    void missingLevelStopsTheDownload()
    {
        GroupBench bench;
        const qint32 account = AccountFixture::create(bench.db(), QStringLiteral("00004321"));
        // Removes just the last level of partition 2, so the gap matters only when two partitions
        // are in use.
        bench.db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 2 AND %3 = 8")
                            .arg(q(QStringLiteral("tblAuthorityLevels")),
                                q(QStringLiteral("PartitionNumber")), q(QStringLiteral("AuthorityLevel"))));
        bench.limits.setWord(PanelLimits::Partitions, 2);
        ProgAuthorityGroup group;
        bench.attach(group, account, 64);
        BatchList writes;
        QVERIFY(!group.BuildDownload(writes));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Missing Data in tblAuthorityLevels Table For Current Account") });
        // A false return does not mean an empty list: batches queued before the gap remain, so
        // callers must check the result.
        QVERIFY(!writes.isEmpty());
        // With one partition the same rows are complete.
        bench.limits.setWord(PanelLimits::Partitions, 1);
        ProgAuthorityGroup one;
        bench.attach(one, account);
        BatchList all;
        QVERIFY(one.BuildDownload(all));
        // Eight writes of eight bytes: six ahead of the data, then the two flag bytes.
        QCOMPARE(GroupBench::joined(all).size(), 8 * 8);
    }

    void shortLevelFailsTheGroup()
    {
        GroupBench bench;
        ProgAuthorityGroup group;
        bench.attach(group, 7);
        // One data byte where a level needs two.
        const UploadRecord r = GroupBench::record(0x2F, 13, b({ 1, 1 }), b({ 1 }));
        QVERIFY(!group.ParseReplies(&r, 1));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for Access Group.") });
    }
};

QTEST_MAIN(tst_ProgAuthorityGroup)
#include "tst_ProgAuthorityGroup.moc"
