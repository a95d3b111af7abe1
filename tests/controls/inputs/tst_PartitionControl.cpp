/*
 * Drives a PartitionControl through typed keys, direct edits of its box, arrow clicks and writes
 * from code, then checks what it raises and what it shows. Its partitionChanged signal is a
 * request: the current partition moves when a connected host answers by calling
 * setCurrentPartition. Tests that expect a move wire the signal back to that setter; the test
 * without rows leaves it unanswered and expects the old number to return. The last test checks the
 * key predicates in General and needs no control.
 */
#include "controls/inputs/KeyTests.h"
#include "controls/inputs/PartitionControl.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class tst_PartitionControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void typedNumbers_data();
    void typedNumbers();
    void emptiedBoxRestoresCurrent();
    void writeRaisesNothing();
    void hostThatMovesKeepsTheChoice();
    void choiceWithoutRowsShowsCurrentPartition();
    void buttonsStepWithinLimits();
    void keyTests_data();
    void keyTests();
};

void tst_PartitionControl::defaults()
{
    PartitionControl prt;
    QCOMPARE(prt.currentPartition(), 1);
    QCOMPARE(prt.maximumPartition(), 8);
}

void tst_PartitionControl::typedNumbers_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("raised");
    QTest::newRow("another partition") << "3" << QList<int> { 3 };
    // Out-of-range numbers are pulled to the nearest limit and still raised: 9 becomes 8, the
    // default maximum, and 0 becomes 1.
    QTest::newRow("above the maximum") << "9" << QList<int> { 8 };
    QTest::newRow("zero becomes one") << "0" << QList<int> { 1 };
    QTest::newRow("letters refused") << "x" << QList<int> {};
    QTest::newRow("the current one") << "2" << QList<int> {};
}

void tst_PartitionControl::typedNumbers()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, raised);
    PartitionControl prt;
    // Starting at 2 makes the "2" row the unchanged case, while the raised results 1, 3 and 8 all
    // differ from it.
    prt.setCurrentPartition(2);
    QList<int> seen;
    // The host answers by moving to the partition, which writes it back.
    connect(&prt, &PartitionControl::partitionChanged, this, [&](int n) {
        seen << n;
        prt.setCurrentPartition(n);
    });
    // With the old text selected the key replaces it; otherwise it would join the "2" and make a
    // two-digit entry.
    prt.editBox()->selectAll();
    QTest::keyClicks(prt.editBox(), keys);
    QCOMPARE(seen, raised);
    QCOMPARE(prt.currentPartition(), raised.isEmpty() ? 2 : raised.last());
    QCOMPARE(prt.text(), QString::number(prt.currentPartition()));
}

void tst_PartitionControl::emptiedBoxRestoresCurrent()
{
    PartitionControl prt;
    prt.setCurrentPartition(4);
    QSignalSpy raised(&prt, &PartitionControl::partitionChanged);
    prt.editBox()->selectAll();
    // One key empties the box because all of it is selected. The 4 must be back at once, with no
    // Enter or loss of focus.
    QTest::keyClick(prt.editBox(), Qt::Key_Backspace);
    QCOMPARE(prt.text(), QStringLiteral("4"));
    QCOMPARE(raised.count(), 0);
}

void tst_PartitionControl::writeRaisesNothing()
{
    PartitionControl prt;
    QSignalSpy raised(&prt, &PartitionControl::partitionChanged);
    QSignalSpy notified(&prt, &PartitionControl::currentPartitionChanged);
    // A write from code gives the property notification but not the request, so a host that writes
    // back from its slot does not set off another request.
    prt.setCurrentPartition(5);
    QCOMPARE(prt.text(), QStringLiteral("5"));
    QCOMPARE(raised.count(), 0);
    QCOMPARE(notified.count(), 1);
}

void tst_PartitionControl::hostThatMovesKeepsTheChoice()
{
    PartitionControl prt;
    prt.setCurrentPartition(1);
    connect(&prt, &PartitionControl::partitionChanged, &prt, &PartitionControl::setCurrentPartition);
    // QLineEdit emits textChanged but not textEdited for setText, so a choice made this way must
    // be noticed too.
    prt.editBox()->setText(QStringLiteral("6"));
    QCOMPARE(prt.currentPartition(), 6);
    QCOMPARE(prt.text(), QStringLiteral("6"));
}

void tst_PartitionControl::choiceWithoutRowsShowsCurrentPartition()
{
    // The host finds no rows for the chosen partition and stays where it is:
    // the box must not show a partition whose rows are not the ones edited.
    PartitionControl prt;
    prt.setCurrentPartition(2);
    QSignalSpy raised(&prt, &PartitionControl::partitionChanged);
    prt.editBox()->setText(QStringLiteral("7"));
    // A count of one also proves that putting the 2 back in the box does not raise a second
    // choice.
    QCOMPARE(raised.count(), 1);
    QCOMPARE(raised.at(0).at(0).toInt(), 7);
    QCOMPARE(prt.text(), QStringLiteral("2"));
    QCOMPARE(prt.currentPartition(), 2);
}

void tst_PartitionControl::buttonsStepWithinLimits()
{
    PartitionControl prt;
    prt.setMaximumPartition(3);
    prt.setCurrentPartition(2);
    connect(&prt, &PartitionControl::partitionChanged, &prt, &PartitionControl::setCurrentPartition);
    const auto buttons = prt.findChildren<QToolButton *>();
    // The arrow type tells the buttons apart, so the order in which findChildren returns them does
    // not matter.
    QToolButton *up = buttons.at(0)->arrowType() == Qt::UpArrow ? buttons.at(0) : buttons.at(1);
    QToolButton *down = up == buttons.at(0) ? buttons.at(1) : buttons.at(0);
    up->click();
    QCOMPARE(prt.currentPartition(), 3);
    up->click();
    QCOMPARE(prt.currentPartition(), 3);
    // Three clicks from 3 give 2, then 1, then 1 again at the lower limit.
    down->click();
    down->click();
    down->click();
    QCOMPARE(prt.currentPartition(), 1);
}

void tst_PartitionControl::keyTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allDigits");
    // Empty text counts as all digits, so a caller that needs a number must test for emptiness
    // itself.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("digits") << "0123456789" << true;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("blank") << "1 2" << false;
    QTest::newRow("sign") << "-1" << false;
}

void tst_PartitionControl::keyTests()
{
    QFETCH(QString, text);
    QFETCH(bool, allDigits);
    QCOMPARE(General::allDigits(text), allDigits);
    QVERIFY(!General::isDigit(8));
    QVERIFY(General::isBackspace(8));
    QVERIFY(General::isDigit('0') && General::isDigit('9'));
    // These characters sit directly before '0' and after '9' in ASCII, which pins both ends of the
    // range.
    QVERIFY(!General::isDigit('/') && !General::isDigit(':'));
}

QTEST_MAIN(tst_PartitionControl)
#include "tst_PartitionControl.moc"
