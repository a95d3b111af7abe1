/*
 * Checks a control that shows four bytes as 32 check boxes, one per bit. The tests drive it from
 * both ends: they write bytes and look at the boxes, or click a box and look at the byte. Bytes
 * and steps count from 1 but box() counts from 0, so the loops convert between them. The signal
 * tests tell a byte's notification from its toggled event.
 */
#include "controls/inputs/KorvelProgCadence.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

class tst_KorvelProgCadence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bits_data();
    void bits();
    void allSteps();
    void eventsPerChangedBox();
    void clickedStepRaisesItsByte();
};

// A step is 8 x (byte - 1) + bit + 1, lowest bit first. 0xA5 sets bits 0, 2, 5 and 7, so in byte 2
// it ticks steps 9, 11, 14 and 16.
void tst_KorvelProgCadence::bits_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("ticked"); // steps 1 to 32
    QTest::newRow("step 1") << 1 << 1 << QList<int> { 1 };
    QTest::newRow("step 32") << 4 << 128 << QList<int> { 32 };
    QTest::newRow("byte 2 pattern") << 2 << 0xA5 << QList<int> { 9, 11, 14, 16 };
    QTest::newRow("byte 3 low nibble") << 3 << 0x0F << QList<int> { 17, 18, 19, 20 };
}

void tst_KorvelProgCadence::bits()
{
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QList<int>, ticked);
    KorvelProgCadence cadence;
    cadence.setByteValue(byte, value);
    // All 32 boxes are compared, so a bit that lands in a neighbouring byte fails too.
    for (int i = 0; i < 32; ++i)
        QCOMPARE(cadence.box(i)->isChecked(), ticked.contains(i + 1));
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(cadence.byteValue(k), k == byte ? value : 0);
}

void tst_KorvelProgCadence::allSteps()
{
    KorvelProgCadence cadence;
    cadence.setByte1(255);
    cadence.setByte2(255);
    cadence.setByte3(255);
    cadence.setByte4(255);
    for (int i = 0; i < 32; ++i)
        QVERIFY(cadence.box(i)->isChecked());
    QCOMPARE(cadence.byte1(), 255);
    QCOMPARE(cadence.byte4(), 255);
}

void tst_KorvelProgCadence::eventsPerChangedBox()
{
    KorvelProgCadence cadence;
    cadence.setByte1(0x03);
    QSignalSpy notified(&cadence, &KorvelProgCadence::byte1Changed);
    QSignalSpy toggled(&cadence, &KorvelProgCadence::byte1Toggled);
    cadence.setByte1(0x03); // unchanged: notified once, no event
    QCOMPARE(notified.count(), 1);
    QCOMPARE(toggled.count(), 0);
    notified.clear();
    // From 0x03 to 0x0C, steps 1 and 2 are cleared and steps 3 and 4 ticked. That makes four
    // toggles, each with a notification, and one more notification for the write: five.
    cadence.setByte1(0x0C); // four boxes change
    QCOMPARE(toggled.count(), 4);
    QCOMPARE(notified.count(), 5);
}

void tst_KorvelProgCadence::clickedStepRaisesItsByte()
{
    KorvelProgCadence cadence;
    QStringList seen;
    connect(&cadence, &KorvelProgCadence::byte2Changed, this, [&] { seen << QStringLiteral("Byte2"); });
    connect(
        &cadence, &KorvelProgCadence::byte2Toggled, this, [&] { seen << QStringLiteral("Byte2Changed"); });
    // Bytes 1 and 3 are connected only to show that the neighbours of byte 2 stay silent.
    connect(
        &cadence, &KorvelProgCadence::byte1Toggled, this, [&] { seen << QStringLiteral("Byte1Changed"); });
    connect(
        &cadence, &KorvelProgCadence::byte3Toggled, this, [&] { seen << QStringLiteral("Byte3Changed"); });
    cadence.box(8)->click(); // step 9
    QCOMPARE(seen, (QStringList { QStringLiteral("Byte2"), QStringLiteral("Byte2Changed") }));
    QCOMPARE(cadence.byte2(), 1);
}

QTEST_MAIN(tst_KorvelProgCadence)
#include "tst_KorvelProgCadence.moc"
