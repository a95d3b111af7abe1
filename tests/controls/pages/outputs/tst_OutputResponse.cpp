/*
 * Checks the coded values that OutputResponse::list() offers for a given partition count: their
 * codes in order, and the texts at a few fixed places. list_data() supplies the rows and list()
 * runs once for each of them.
 */
#include "controls/pages/outputs/OutputResponse.h"

#include <QtTest>

class tst_OutputResponse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void list_data();
    void list();
};

void tst_OutputResponse::list_data()
{
    QTest::addColumn<int>("partitions");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("4 partitions") << 4
                                  << QList<int> { 0, 1, 2, 3, 4, 17, 18, 19, 20, 33, 34, 35, 36, 37, 38, 39,
                                         40 };
    QTest::newRow("no partitions") << 0 << QList<int> { 0, 33, 34, 35, 36, 37, 38, 39, 40 };
}

void tst_OutputResponse::list()
{
    QFETCH(int, partitions);
    QFETCH(QList<int>, codes);
    const CodedValueList list = OutputResponse::list(partitions);
    QList<int> listed;
    for (const CodedValue &entry : list)
        listed << entry.value;
    // The order of the codes is checked first, as the position checks below rely on it: with 4
    // partitions, position 17 - 8 = 9 holds code 33.
    QCOMPARE(listed, codes);
    QCOMPARE(list.first().text, QStringLiteral("Not set"));
    QCOMPARE(list.last().text, QStringLiteral("Oneshot D"));
    QCOMPARE(list.at(list.size() - 8).text, QStringLiteral("Condition state"));
    if (partitions == 4) {
        QCOMPARE(list.at(4).text, QStringLiteral("Siren partition 4"));
        QCOMPARE(list.at(5).text, QStringLiteral("Strobe partition 1"));
    }
}

QTEST_APPLESS_MAIN(tst_OutputResponse)
#include "tst_OutputResponse.moc"
