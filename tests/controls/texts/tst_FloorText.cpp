/*
 * Checks that FloorText::text shows a floor up to and including the base as its number, and a
 * higher one as "Sub" with its distance from the base. So 21 is "Sub 1" over base 20 but "21"
 * under base 90.
 */
#include "controls/texts/FloorText.h"

#include <QtTest>

class tst_FloorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
};

void tst_FloorText::text_data()
{
    // The column is qint64, so the rows must cast their literals: Qt Test insists on the exact
    // column type.
    QTest::addColumn<qint64>("floor");
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("text");
    QTest::newRow("ground, base 20") << qint64(0) << 20 << "0";
    QTest::newRow("the base itself is a floor") << qint64(20) << 20 << "20";
    QTest::newRow("first sub-floor over 20") << qint64(21) << 20 << "Sub 1";
    QTest::newRow("last sub-floor over 20") << qint64(29) << 20 << "Sub 9";
    QTest::newRow("21 under base 90 is a floor") << qint64(21) << 90 << "21";
    QTest::newRow("the base 90 itself") << qint64(90) << 90 << "90";
    QTest::newRow("first sub-floor over 90") << qint64(91) << 90 << "Sub 1";
    QTest::newRow("last sub-floor over 90") << qint64(99) << 90 << "Sub 9";
    // The distance has no upper bound: 300 - 90 gives 210.
    QTest::newRow("a stored value past the list") << qint64(300) << 90 << "Sub 210";
}

void tst_FloorText::text()
{
    QFETCH(qint64, floor);
    QFETCH(int, base);
    QFETCH(QString, text);
    QCOMPARE(FloorText::text(floor, base), text);
}

QTEST_GUILESS_MAIN(tst_FloorText)
#include "tst_FloorText.moc"
