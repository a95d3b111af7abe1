/*
 * Checks the description that HistoryText builds from the numbers of one logged event, and how it
 * shows a stored partition. For most events the top two bits of the flags choose the word for the
 * source, and the user follows it. Some pairs of general and specific type have a form of their
 * own that reads misc instead or as well. The rows give each form numbers it must ignore, so that
 * a mixed-up field shows.
 */
#include "controls/texts/HistoryText.h"

#include <QtTest>

class tst_HistoryText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventText_data();
    void eventText();
    void partitionText_data();
    void partitionText();
};

void tst_HistoryText::eventText_data()
{
    QTest::addColumn<int>("general");
    QTest::addColumn<int>("specific");
    QTest::addColumn<qint64>("source");
    QTest::addColumn<qint64>("user");
    QTest::addColumn<qint64>("misc");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    // Marks a source or user that is absent. Zero cannot do so, since user 0 is shown as "User 0".
    const qint64 none = HistoryText::NoNumber;
    // The schedule comes from misc and counts from zero there, so 4 is shown as #5; source and
    // user are left out.
    QTest::newRow("schedule on") << 13 << 0 << qint64(7) << qint64(2) << qint64(4) << 128
                                 << QStringLiteral("Schedule #5");
    // Only the low byte of misc counts: 0x102 gives 2, shown as #3.
    QTest::newRow("schedule off, high bits of misc ignored")
        << 13 << 1 << none << none << qint64(0x102) << 0 << QStringLiteral("Schedule #3");
    // misc holds two levels of four bits each: 35 is 0x23, so from 2 to 3.
    QTest::newRow("arming change without source")
        << 13 << 6 << none << qint64(3) << qint64(35) << 0 << QStringLiteral("From 2 to 3 User 3");
    // 192 sets both top bits, which hides source 9; the user is still shown.
    QTest::newRow("arming change with user, source bits 11")
        << 13 << 6 << qint64(9) << qint64(5) << qint64(0x23) << 192 << QStringLiteral("From 2 to 3 User 5");
    // 128 makes the source a zone. The blank after its number stays although no user follows.
    QTest::newRow("arming change from a zone")
        << 13 << 6 << qint64(4) << none << qint64(0x10) << 128 << QStringLiteral("From 1 to 0 Zone #4 ");
    QTest::newRow("zone test trip") << 14 << 14 << qint64(5) << qint64(8) << qint64(200) << 128
                                    << QStringLiteral("Zone #5  Signal Strength = 200");
    // The strength is the low byte, 0x1FF giving 255, and its leading blank stays without a zone.
    QTest::newRow("zone test trip, strength from the low byte")
        << 14 << 14 << none << none << qint64(0x1FF) << 0 << QStringLiteral(" Signal Strength = 255");
    // An output event shows its source even with flags 192, which hide it in other events, and
    // drops the user.
    QTest::newRow("output event") << 18 << 2 << qint64(12) << qint64(1) << qint64(0) << 192
                                  << QStringLiteral("Output #12");
    QTest::newRow("phone shows no number")
        << 1 << 0 << qint64(2) << none << qint64(0) << 64 << QStringLiteral("Phone ");
    QTest::newRow("nothing at all") << 1 << 3 << none << none << qint64(0) << 128 << QString();
    QTest::newRow("zone alarm") << 1 << 3 << qint64(12) << none << qint64(0) << 128
                                << QStringLiteral("Zone #12 ");
    QTest::newRow("unit with user") << 10 << 0 << qint64(3) << qint64(17) << qint64(0) << 0
                                    << QStringLiteral("Unit #3 User 17");
    // 0x3F sets the six lower bits and leaves the top two at 0, which stands for a unit.
    QTest::newRow("other flag bits ignored")
        << 10 << 0 << qint64(3) << none << qint64(0) << 0x3F << QStringLiteral("Unit #3 ");
    QTest::newRow("source bits 11 hide the number")
        << 10 << 0 << qint64(3) << qint64(1) << qint64(0) << 192 << QStringLiteral("User 1");
    QTest::newRow("user 0") << 11 << 0 << none << qint64(0) << qint64(0) << 0 << QStringLiteral("User 0");
    // Specific type 7 has no form of its own, so misc 99 does not appear.
    QTest::newRow("other partition event")
        << 13 << 7 << qint64(1) << none << qint64(99) << 128 << QStringLiteral("Zone #1 ");
}

void tst_HistoryText::eventText()
{
    QFETCH(int, general);
    QFETCH(int, specific);
    QFETCH(qint64, source);
    QFETCH(qint64, user);
    QFETCH(qint64, misc);
    QFETCH(int, flags);
    QFETCH(QString, text);
    HistoryText::Event event;
    event.generalType = general;
    event.specificType = specific;
    event.sensorOrUnitNumber = source;
    event.userId = user;
    event.misc = misc;
    event.statusFlags = flags;
    QCOMPARE(HistoryText::eventText(event), text);
}

void tst_HistoryText::partitionText_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    // Partitions are stored from zero and shown from one, except that 255 is the system; 254
    // therefore becomes "255".
    QTest::newRow("first") << 0 << QStringLiteral("1");
    QTest::newRow("system") << 255 << QStringLiteral("System");
    QTest::newRow("254") << 254 << QStringLiteral("255");
}

void tst_HistoryText::partitionText()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QCOMPARE(HistoryText::partitionText(stored), shown);
}

QTEST_APPLESS_MAIN(tst_HistoryText)
#include "tst_HistoryText.moc"
