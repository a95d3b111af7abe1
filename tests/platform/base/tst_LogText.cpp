/*
 * Checks LogText::cut with LogText::NameLength as the limit: text up to that length comes back
 * unchanged, longer text is cut there and ends in three dots, and escape, carriage return and line
 * feed each turn into one question mark.
 */
#include "platform/base/LogText.h"

#include <QTest>

// Text from files and clients as log lines and messages quote it.
class tst_LogText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cut_data();
    void cut();
};

void tst_LogText::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Three letters and 29 digits make 32 characters, the longest text expected back whole. One
    // more gives the first 32 and the dots.
    const QString name = QStringLiteral("com") + QString(29, QLatin1Char('9'));
    QTest::newRow("short") << "com1"
                           << "com1";
    QTest::newRow("at the length") << name << name;
    QTest::newRow("one past") << name + QLatin1Char('x') << name + QStringLiteral("...");
    QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('d'))
                                << QString(32, QLatin1Char('d')) + "...";
    QTest::newRow("control characters") << QStringLiteral("co\x1b[2J\r\nm1") << QStringLiteral("co?[2J??m1");
    QTest::newRow("empty") << QString() << QString();
}

void tst_LogText::cut()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(LogText::cut(text, LogText::NameLength), shown);
}

QTEST_GUILESS_MAIN(tst_LogText)
#include "tst_LogText.moc"
