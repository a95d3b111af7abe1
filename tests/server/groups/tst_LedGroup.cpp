/*
 * Tests LedGroup's conversion of module id text on its own, then a download and an upload against
 * a test database, and last its length check. The download runs first, on inserted rows; the
 * upload then replaces those rows with what the hand-made records report. Indexes travel low byte
 * first, which LED 300 shows.
 */
#include "GroupBench.h"
#include "server/groups/LedGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
// The fixed values give number 3, function 7 and data 0, 0, 0, 1, which are the last six of the
// nine data bytes expected below.
void insertLed(DbConnection &db, qint32 account, int index, const QVariant &moduleId)
{
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, 3, 7, 0, 0, 0, 1)")
                .arg(q(QStringLiteral("tblLED")),
                    TableCatalog::quotedList({ "AccountId", "LEDindex", "LEDModuleID", "LEDNumber",
                        "LEDFunction", "LEDData1", "LEDData2", "LEDData3", "LEDData4" })),
        { account, index, moduleId });
}
} // namespace

class tst_LedGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void moduleIdBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("upper case") << "01A2FF" << b({ 0x01, 0xA2, 0xFF });
        QTest::newRow("lower case") << "a1b2c3" << b({ 0xA1, 0xB2, 0xC3 });
        // The result is three bytes whatever the text. A digit left without a partner becomes a
        // byte of its own, so "A1B" gives A1 0B, and the missing byte is zero.
        QTest::newRow("short") << "A1B" << b({ 0xA1, 0x0B, 0 });
        // The B2C after the x is dropped, not joined to the digits before it.
        QTest::newRow("stops at a non-digit") << "A1xB2C" << b({ 0xA1, 0, 0 });
        QTest::newRow("empty") << "" << b({ 0, 0, 0 });
    }

    void moduleIdBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(LedGroup::moduleIdBytes(text), bytes);
    }

    void ledsBothWays()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        insertLed(bench.db(), account, 1, QStringLiteral("a1b2c3"));
        // A null module id is sent as three zero bytes; the LED still goes out with its full nine
        // data bytes.
        insertLed(bench.db(), account, 3, QVariant(QMetaType::fromType<QString>()));
        insertLed(bench.db(), account, 300, QStringLiteral("01A2FF"));
        bench.limits.setWord(PanelLimits::Leds, 300);
        LedGroup download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(download.BuildDownload(writes));
        const QByteArray all = GroupBench::joined(writes);
        // LED 1 takes 15 bytes: 3 of header, 2 of index, 1 of length and 9 of data. LED 2 has no
        // row and goes out as 6 bytes with length 0, so LED 3 starts at offset 21.
        QCOMPARE(all.left(15 + 6),
            b({ 0x2F, 0x1B, 0, 1, 0, 9, 0xA1, 0xB2, 0xC3, 3, 7, 0, 0, 0, 1, 0x2F, 0x1B, 0, 2, 0, 0 }));
        QCOMPARE(all.mid(21, 15), b({ 0x2F, 0x1B, 0, 3, 0, 9, 0, 0, 0, 3, 7, 0, 0, 0, 1 }));
        QCOMPARE(all.right(15), b({ 0x2F, 0x1B, 0, 0x2C, 0x01, 9, 0x01, 0xA2, 0xFF, 3, 7, 0, 0, 0, 1 }));

        LedGroup upload;
        bench.attach(upload, account);
        BatchList reads;
        QVERIFY(upload.BuildUploadRequests(reads));
        const UploadRecord records[]
            = { GroupBench::record(0x2F, 0x1B, b({ 1, 0 }), b({ 0xA1, 0xB2, 0xC3, 3, 7, 0, 0, 0, 1 })),
                  GroupBench::record(0x2F, 0x1B, b({ 2, 0 }), QByteArray()) };
        QVERIFY(upload.ParseReplies(records, 2));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblLED"), account);
        // Rows 3 and 300 were not reported and are gone along with the empty LED 2. The module id,
        // inserted in lower case, comes back in upper case.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("LEDModuleID")).toString(), QStringLiteral("A1B2C3"));
        QCOMPARE(rows.first().value(QStringLiteral("LEDData4")).toInt(), 1);
    }

    void recordOfAnotherLengthFailsTheGroup_data()
    {
        // 8 and 10 lie on either side of the nine bytes an LED record needs, so a longer record is
        // refused just as a shorter one is.
        QTest::addColumn<int>("length");
        QTest::newRow("8") << 8;
        QTest::newRow("10") << 10;
    }

    void recordOfAnotherLengthFailsTheGroup()
    {
        QFETCH(int, length);
        GroupBench bench;
        LedGroup group;
        bench.attach(group, 7);
        const UploadRecord r = GroupBench::record(0x2F, 0x1B, b({ 1, 0 }), QByteArray(length, '\1'));
        QVERIFY(!group.ParseReplies(&r, 1));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for LED Group.") });
    }
};

QTEST_MAIN(tst_LedGroup)
#include "tst_LedGroup.moc"
