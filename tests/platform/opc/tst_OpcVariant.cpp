/*
 * Pins down how values convert between VARIANT types, when two values count as the same, and which
 * value stands for "empty" in each type. Two of the tests are driven by tables of rows. The
 * conversion test judges its results with sameValue, which is strict about type, so the rows of
 * sameValue_data also support the conversion checks.
 */
#include "platform/opc/OpcVariant.h"

#include <QTest>

using namespace Opc;

class tst_OpcVariant : public QObject
{
    Q_OBJECT

private slots:
    void changeType_data();
    void changeType();
    void sameValue_data();
    void sameValue();
    void emptyValues();
};

void tst_OpcVariant::changeType_data()
{
    // Rows that must fail expect an invalid QVariant, so the test also checks that a failed
    // conversion returns no value.
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<quint16>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("to");

    QTest::newRow("I4 1 to I2") << QVariant::fromValue<qint32>(1) << quint16(VT_I2) << true
                                << QVariant::fromValue<qint16>(1);
    // A qint16 ends at 32767, so 40000 must be refused rather than wrapped to -25536.
    QTest::newRow("I4 too big for I2")
        << QVariant::fromValue<qint32>(40000) << quint16(VT_I2) << false << QVariant();
    // Spaces around a number in text are ignored.
    QTest::newRow("text number to I2")
        << QVariant(QStringLiteral(" 12 ")) << quint16(VT_I2) << true << QVariant::fromValue<qint16>(12);
    QTest::newRow("text word to I2") << QVariant(QStringLiteral("twelve")) << quint16(VT_I2) << false
                                     << QVariant();
    QTest::newRow("I2 1 to BOOL") << QVariant::fromValue<qint16>(1) << quint16(VT_BOOL) << true
                                  << QVariant(true);
    QTest::newRow("I2 0 to BOOL") << QVariant::fromValue<qint16>(0) << quint16(VT_BOOL) << true
                                  << QVariant(false);
    QTest::newRow("text True to BOOL")
        << QVariant(QStringLiteral("true")) << quint16(VT_BOOL) << true << QVariant(true);
    // True becomes -1, the VARIANT convention of all bits set, although the 1 of an earlier row
    // also converts to true.
    QTest::newRow("BOOL true to I2") << QVariant(true) << quint16(VT_I2) << true
                                     << QVariant::fromValue<qint16>(-1);
    QTest::newRow("BOOL to text") << QVariant(false) << quint16(VT_BSTR) << true
                                  << QVariant(QStringLiteral("False"));
    QTest::newRow("I2 to text") << QVariant::fromValue<qint16>(-5) << quint16(VT_BSTR) << true
                                << QVariant(QStringLiteral("-5"));
    // An empty value converts successfully, to empty text here and to 0 in the next row; it is not
    // treated as a failure.
    QTest::newRow("empty to text") << QVariant() << quint16(VT_BSTR) << true << QVariant(QString());
    QTest::newRow("empty to I2") << QVariant() << quint16(VT_I2) << true << QVariant::fromValue<qint16>(0);
    // Cutting off the fraction would give 2, so this row requires rounding.
    QTest::newRow("R8 rounds to I2") << QVariant(2.6) << quint16(VT_I2) << true
                                     << QVariant::fromValue<qint16>(3);
    QTest::newRow("R8 to R4") << QVariant(0.5) << quint16(VT_R4) << true << QVariant::fromValue<float>(0.5f);
    // The value must widen as unsigned: reading the same 16 bits as signed would give -1.
    QTest::newRow("UI2 to I4") << QVariant::fromValue<quint16>(65535) << quint16(VT_I4) << true
                               << QVariant::fromValue<qint32>(65535);
    QTest::newRow("negative to UI2") << QVariant::fromValue<qint32>(-1) << quint16(VT_UI2) << false
                                     << QVariant();
    // Any text may be turned into the empty type, even one that is no number, because the value is
    // simply dropped.
    QTest::newRow("text to empty") << QVariant(QStringLiteral("x")) << quint16(VT_EMPTY) << true
                                   << QVariant();
    QTest::newRow("not a number text to R8")
        << QVariant(QStringLiteral("nan")) << quint16(VT_R8) << false << QVariant();
}

void tst_OpcVariant::changeType()
{
    QFETCH(QVariant, from);
    QFETCH(quint16, type);
    QFETCH(bool, ok);
    QFETCH(QVariant, to);
    // Starts as the opposite of the expected outcome, so a call that never sets the flag fails the
    // row.
    bool done = !ok;
    const QVariant result = OpcVariant::changeType(from, type, &done);
    QCOMPARE(done, ok);
    // Comparing with sameValue also catches a right number in the wrong type, such as a qint32 of
    // 12 where a qint16 was asked for.
    QVERIFY2(OpcVariant::sameValue(result, to), qPrintable(result.toString()));
    // Checked only on success, since a failed conversion returns an invalid value that does not
    // have the requested type.
    if (ok)
        QCOMPARE(OpcVariant::varType(result), type);
}

void tst_OpcVariant::sameValue_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("equal texts") << QVariant(QStringLiteral("Off Line"))
                                 << QVariant(QStringLiteral("Off Line")) << true;
    QTest::newRow("other case") << QVariant(QStringLiteral("off line"))
                                << QVariant(QStringLiteral("Off Line")) << false;
    QTest::newRow("I2 0 against empty") << QVariant::fromValue<qint16>(0) << QVariant() << false;
    // Equal numbers of different types are not the same value: the type is compared as well.
    QTest::newRow("I2 against I4 of one number")
        << QVariant::fromValue<qint16>(2) << QVariant::fromValue<qint32>(2) << false;
    QTest::newRow("two empties") << QVariant() << QVariant() << true;
    // Text of no length still has the type of text, which sets it apart from a value with no type.
    QTest::newRow("empty text against empty") << QVariant(QString()) << QVariant() << false;
}

void tst_OpcVariant::sameValue()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    QCOMPARE(OpcVariant::sameValue(a, b), same);
    // The answer must not depend on which value comes first, so each row is tried both ways.
    QCOMPARE(OpcVariant::sameValue(b, a), same);
}

void tst_OpcVariant::emptyValues()
{
    QCOMPARE(OpcVariant::emptyValue(VT_BSTR), QVariant(QString()));
    // Comparing with QString() alone would not show the type code; this makes sure that the empty
    // text reports VT_BSTR and not VT_EMPTY.
    QCOMPARE(OpcVariant::varType(OpcVariant::emptyValue(VT_BSTR)), quint16(VT_BSTR));
    QCOMPARE(OpcVariant::emptyValue(VT_I2), QVariant::fromValue<qint16>(0));
    QCOMPARE(OpcVariant::emptyValue(VT_BOOL), QVariant(false));
    QVERIFY(!OpcVariant::emptyValue(VT_EMPTY).isValid());
}

QTEST_GUILESS_MAIN(tst_OpcVariant)
#include "tst_OpcVariant.moc"
