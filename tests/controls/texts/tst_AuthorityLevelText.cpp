/*
 * Pins AuthorityLevelText::name to words for the authorities 251 to 254 and to the plain decimal
 * number for the other values tried.
 */
#include "controls/texts/AuthorityLevelText.h"

#include <QtTest>

class tst_AuthorityLevelText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void name_data();
    void name();
};

void tst_AuthorityLevelText::name_data()
{
    QTest::addColumn<int>("authority");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "1";
    QTest::newRow("8") << 8 << "8";
    // 250 and 255 stand directly beside the named values, so a bound moved by one at either end
    // fails a row.
    QTest::newRow("250 just below the named") << 250 << "250";
    QTest::newRow("251") << 251 << "Duress";
    QTest::newRow("252") << 252 << "Full";
    QTest::newRow("253") << 253 << "Primary";
    QTest::newRow("254") << 254 << "Installer";
    QTest::newRow("255 past the named") << 255 << "255";
    QTest::newRow("0") << 0 << "0";
}

void tst_AuthorityLevelText::name()
{
    QFETCH(int, authority);
    QFETCH(QString, text);
    QCOMPARE(AuthorityLevelText::name(authority), text);
}

QTEST_GUILESS_MAIN(tst_AuthorityLevelText)
#include "tst_AuthorityLevelText.moc"
