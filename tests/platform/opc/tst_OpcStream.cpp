/*
 * Builds streams from known values and compares them byte for byte, written as hex, with the
 * expected layout. A data stream starts with a 20-byte header, followed by one header per item and
 * then the values; an item header takes 12 bytes, or 20 when it carries a time. Numbers are
 * little-endian, so 7 appears as 07000000.
 */
#include "platform/opc/OpcStream.h"

#include <QTest>
#include <QtEndian>

using namespace Opc;

// The Data Access 1.0 stream layouts for the values the server's own tests
// do not reach: each VARIANT kind, the empty value, an invalid time, a
// failed write, and a value no VARIANT of the stream holds.
class tst_OpcStream : public QObject
{
    Q_OBJECT

private slots:
    void variants_data();
    void variants();
    void valueTheStreamCannotHold();
    void writeCompleteCarriesEachError();
    void timeStampsAsFileTimes();
};

void tst_OpcStream::variants_data()
{
    // The expected bytes hold the type code in the first two and the value from the ninth on. The
    // date row is noon of day 1, thus the double 1.5, or 3ff8000000000000 before its bytes are
    // reversed.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QVariant() << QByteArray("00000000000000000000000000000000");
    QTest::newRow("VT_UI2") << QVariant::fromValue<quint16>(65535)
                            << QByteArray("1200000000000000ffff000000000000");
    QTest::newRow("VT_I2 negative") << QVariant::fromValue<qint16>(-2)
                                    << QByteArray("0200000000000000feff000000000000");
    QTest::newRow("VT_BOOL false") << QVariant(false) << QByteArray("0b000000000000000000000000000000");
    // Day 1 of the automation date is 1899-12-31.
    QTest::newRow("VT_DATE") << QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0), Qt::UTC))
                             << QByteArray("0700000000000000000000000000f83f");
    // Text follows the 16 bytes as a 4-byte length, the UTF-16 units and a 2-byte terminator,
    // which is written even for empty text.
    QTest::newRow("empty text") << QVariant(QString(QLatin1String("")))
                                << QByteArray("08000000000000000000000000000000"
                                              "00000000"
                                              "0000");
    // The length counts bytes without the terminator: one unit, 03a9, gives 2.
    QTest::newRow("text beyond Latin-1") << QVariant(QStringLiteral("Ω"))
                                         << QByteArray("08000000000000000000000000000000"
                                                       "02000000"
                                                       "a903"
                                                       "0000");
}

void tst_OpcStream::variants()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    bool ok = false;
    const QByteArray s = OpcStream::data(7, 9, { { 3, value, 192, {} } }, false, &ok);
    QVERIFY(ok);
    QCOMPARE(qFromLittleEndian<quint32>(s.constData()), quint32(s.size()));
    // 32 is the stream header of 20 plus one item header of 12. The expected text has two hex
    // digits per byte, so the omega row adds 48 / 2 = 24 and makes 56.
    QCOMPARE(s.size(), 32 + bytes.size() / 2);
    QCOMPARE(s.mid(4, 16).toHex(),
        QByteArray("01000000"
                   "07000000"
                   "09000000"
                   "00000000"));
    // The second field is where the value starts, counted from the beginning of the stream: 0x20
    // is 32. The quality 192 follows as c0.
    QCOMPARE(s.mid(20, 12).toHex(),
        QByteArray("03000000"
                   "20000000"
                   "c000"
                   "0000"));
    QCOMPARE(s.mid(32).toHex(), bytes);
}

void tst_OpcStream::valueTheStreamCannotHold()
{
    bool ok = true;
    // The first item could be written, but one bad value must void the whole stream instead of
    // leaving a partial one.
    const QByteArray s = OpcStream::data(1, 0,
        { { 1, QVariant::fromValue<qint16>(1), 192, {} }, { 2, QVariant(QByteArray("x")), 192, {} } }, true,
        &ok);
    QVERIFY(!ok);
    QVERIFY(s.isEmpty());
}

void tst_OpcStream::writeCompleteCarriesEachError()
{
    // Unlike a data stream, this one does not begin with its size. The fourth field stays 0
    // although the second item failed; the failure shows only beside its own item.
    const QByteArray s = OpcStream::writeComplete(4, 17, { { 1, S_OK }, { 2, OPC_E_BADRIGHTS } });
    QCOMPARE(s.toHex(),
        QByteArray("02000000"
                   "04000000"
                   "11000000"
                   "00000000"
                   "01000000"
                   "00000000"
                   "02000000"
                   "060004c0"));
}

void tst_OpcStream::timeStampsAsFileTimes()
{
    bool ok = false;
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    const QByteArray s
        = OpcStream::data(1, 0, { { 1, QVariant(), 64, epoch }, { 2, QVariant(), 64, {} } }, true, &ok);
    QVERIFY(ok);
    // 1970 is 116444736000000000 intervals of 100 ns after 1601.
    QCOMPARE(s.mid(32, 8).toHex(), QByteArray("00803ed5deb19d01"));
    // The second item's time lies at 20 + 20 + 12 = 52, and an invalid time is written as zero.
    QCOMPARE(s.mid(52, 8).toHex(), QByteArray("0000000000000000"));
    QCOMPARE(s.size(), 20 + 2 * 20 + 2 * 16);
}

QTEST_GUILESS_MAIN(tst_OpcStream)
#include "tst_OpcStream.moc"
