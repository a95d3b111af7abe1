/*
 * Checks the texts that EventTypeTexts gives for pairs of a general and a specific type number. Qt
 * Test runs each slot once for every row that the _data slot of the same name adds. The rows tell
 * three results apart: a text, an empty string for a general type that has no specific texts, and
 * an error wording for a pair without a text. The error wording is the default one unless the
 * caller passes a function that builds its own.
 */
#include "controls/texts/EventTypeTexts.h"

#include <QtTest>

class tst_EventTypeTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void specificTypeText_data();
    void specificTypeText();
    void everyRangeStartsAndEndsWhereItShould_data();
    void everyRangeStartsAndEndsWhereItShould();
    void reportsGiveTheirOwnWordingForAMissingText_data();
    void reportsGiveTheirOwnWordingForAMissingText();
    void generalTypeNames_data();
    void generalTypeNames();
    void maskAndPriorityRows();
};

namespace
{
// The default wording, expected when the caller passes no function for a missing text.
const QString notRecognized = QStringLiteral("Error - general/specific type not recognized by downloader.");
}

void tst_EventTypeTexts::specificTypeText_data()
{
    QTest::addColumn<int>("general");
    QTest::addColumn<int>("specific");
    QTest::addColumn<QString>("text");
    QTest::newRow("alarm 0") << 1 << 0 << QStringLiteral("Unspecified");
    QTest::newRow("restoral shares the alarm texts") << 3 << 27 << QStringLiteral("Smoke");
    QTest::newRow("unbypass shares the bypass texts") << 9 << 2 << QStringLiteral("Swinger");
    QTest::newRow("bypass") << 8 << 2 << QStringLiteral("Swinger");
    // General type 18 has texts up to 6, none at 7, and one again at 19. A lookup that knew only a
    // first and a last number could not tell 7 from 19.
    QTest::newRow("system event after the gap") << 18 << 19 << QStringLiteral("Liquid Level");
    QTest::newRow("system event in the gap") << 18 << 7 << notRecognized;
    // An empty result is not the error wording: general type 0 has the name Illegal but no
    // specific texts, and 20 and -1 lie outside the named types altogether.
    QTest::newRow("illegal") << 0 << 5 << QString();
    QTest::newRow("general type 20") << 20 << 0 << QString();
    QTest::newRow("negative general type") << -1 << 0 << QString();
    // The alarm texts end at 38 and 39 is missing, yet 50 is expected to give a text of another
    // range. A specific type is therefore not held to the range of its own general type.
    QTest::newRow("alarm 50 reads the next range") << 1 << 50 << QStringLiteral("Unspecified");
    QTest::newRow("non fire zone trouble") << 6 << 7 << QStringLiteral("Suspected Zone Failure");
    QTest::newRow("fire zone trouble") << 4 << 7 << QStringLiteral("Suspected Sensor Failure");
    // Non fire trouble ends at 19, so 20 lands on the first bypass text, the one that general type
    // 9 gives for 0.
    QTest::newRow("non fire trouble 20 reads bypass") << 6 << 20 << QStringLiteral("Direct");
    // The blank at the end is part of the text, so trimming the table or the result fails this
    // row.
    QTest::newRow("trailing blank kept") << 12 << 8 << QStringLiteral("Zone Added ");
    // From here on the numbers fall before, between or beyond the texts. Each must end in the
    // error wording and not in a read outside the table.
    QTest::newRow("negative specific type") << 1 << -1 << notRecognized;
    QTest::newRow("specific type below the table") << 1 << -200 << notRecognized;
    QTest::newRow("largest 16-bit specific type") << 1 << 32767 << notRecognized;
    QTest::newRow("past the last text") << 19 << 5 << notRecognized;
    // 70000 does not fit 16 bits: cut down to them it would become 4464. The row holds the lookup
    // to the full number.
    QTest::newRow("a sum beyond 16 bits") << 19 << 70000 << notRecognized;
}

void tst_EventTypeTexts::specificTypeText()
{
    QFETCH(int, general);
    QFETCH(int, specific);
    QFETCH(QString, text);
    QCOMPARE(EventTypeTexts::specificTypeText(general, specific), text);
}

// The first and last text of every range, and the number just past it: a
// line lost or doubled in the table moves one of them.
void tst_EventTypeTexts::everyRangeStartsAndEndsWhereItShould_data()
{
    QTest::addColumn<int>("general");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<bool>("nextRangeFollows");
    QTest::newRow("alarm") << 2 << 38 << QStringLiteral("Unspecified") << QStringLiteral("Fire Supervisory")
                           << false;
    QTest::newRow("fire trouble") << 5 << 19 << QStringLiteral("Unspecified")
                                  << QStringLiteral("Liquid Level") << false;
    // The one range that runs straight into another: 7 with 20 finds a text, while fire trouble,
    // which also ends at 19, finds none for 5 with 20.
    QTest::newRow("non fire trouble")
        << 7 << 19 << QStringLiteral("Unspecified") << QStringLiteral("Liquid Level") << true;
    QTest::newRow("bypass") << 9 << 3 << QStringLiteral("Direct") << QStringLiteral("Inhibit") << false;
    QTest::newRow("opening") << 10 << 8 << QStringLiteral("Normal") << QStringLiteral("Remote") << false;
    QTest::newRow("closing") << 11 << 8 << QStringLiteral("Normal") << QStringLiteral("Remote") << false;
    QTest::newRow("partition change")
        << 12 << 9 << QStringLiteral("Access Code Added") << QStringLiteral("Zone Deleted") << false;
    QTest::newRow("partition event") << 13 << 16 << QStringLiteral("Schedule On")
                                     << QStringLiteral("Protest End") << false;
    QTest::newRow("partition test") << 14 << 15 << QStringLiteral("Manual Phone Test")
                                    << QStringLiteral("Fire Drill") << false;
    QTest::newRow("system trouble") << 16 << 49 << QStringLiteral("Receiver Failure")
                                    << QStringLiteral("Automation Supervisory Trouble") << false;
    QTest::newRow("system change") << 17 << 15 << QStringLiteral("Program Mode Entry")
                                   << QStringLiteral("Installer Code Changed") << false;
    // 6 is the last text before the gap, not the last of the general type, which has a text again
    // at 19.
    QTest::newRow("system event") << 18 << 6 << QStringLiteral("Callback Requested")
                                  << QStringLiteral("Output Off") << false;
    QTest::newRow("system test") << 19 << 4 << QStringLiteral("Manual Phone Test")
                                 << QStringLiteral("Phone Test Failed") << false;
}

void tst_EventTypeTexts::everyRangeStartsAndEndsWhereItShould()
{
    QFETCH(int, general);
    QFETCH(int, last);
    QFETCH(QString, firstText);
    QFETCH(QString, lastText);
    QFETCH(bool, nextRangeFollows);
    QCOMPARE(EventTypeTexts::specificTypeText(general, 0), firstText);
    QCOMPARE(EventTypeTexts::specificTypeText(general, last), lastText);
    // The optional tells a missing text from a found one without comparing any wording. Where a
    // range follows, only the presence of a text is checked, not which one it is.
    const std::optional<QString> past = EventTypeTexts::findSpecificTypeText(general, last + 1);
    QCOMPARE(past.has_value(), nextRangeFollows);
}

void tst_EventTypeTexts::reportsGiveTheirOwnWordingForAMissingText_data()
{
    QTest::addColumn<int>("general");
    QTest::addColumn<int>("specific");
    QTest::addColumn<QString>("text");
    QTest::newRow("in the gap") << 18 << 7
                                << QStringLiteral(
                                       "Error - general type 18/specific type 7 type not recognized.");
    QTest::newRow("overflow") << 1 << 32767
                              << QStringLiteral(
                                     "Error - general type 1/specific type 32767 type not recognized.");
    QTest::newRow("negative") << 4 << -3
                              << QStringLiteral(
                                     "Error - general type 4/specific type -3 type not recognized.");
    // The last two rows show when the passed wording must stay unused: for a text that exists, and
    // for general type 0, which gives an empty string here as well.
    QTest::newRow("found") << 8 << 2 << QStringLiteral("Swinger");
    QTest::newRow("illegal stays empty") << 0 << 7 << QString();
}

void tst_EventTypeTexts::reportsGiveTheirOwnWordingForAMissingText()
{
    QFETCH(int, general);
    QFETCH(int, specific);
    QFETCH(QString, text);
    // Takes the general type first and the specific type second. Each arg() fills the lowest place
    // marker left, so 18 and 7 give "general type 18/specific type 7".
    const auto reportWording = [](int g, int s) {
        return QStringLiteral("Error - general type %1/specific type %2 type not recognized.").arg(g).arg(s);
    };
    QCOMPARE(EventTypeTexts::specificTypeText(general, specific, reportWording), text);
}

void tst_EventTypeTexts::generalTypeNames_data()
{
    QTest::addColumn<int>("general");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QStringLiteral("Illegal");
    QTest::newRow("1") << 1 << QStringLiteral("Alarm");
    QTest::newRow("7") << 7 << QStringLiteral("Zone Trouble Restoral - Non Fire");
    QTest::newRow("12") << 12 << QStringLiteral("Partition Configuration Change");
    QTest::newRow("19") << 19 << QStringLiteral("System Test");
    // 0 and 19 are the first and last numbers with a name; the neighbours 20 and -1 must give an
    // empty string and no error wording.
    QTest::newRow("20") << 20 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void tst_EventTypeTexts::generalTypeNames()
{
    QFETCH(int, general);
    QFETCH(QString, name);
    QCOMPARE(EventTypeTexts::generalTypeName(general), name);
}

// The event-mask page's "Specific type" cells: the reporting mask names its
// row's pair, the alarm priorities name an alarm kind.
void tst_EventTypeTexts::maskAndPriorityRows()
{
    QCOMPARE(EventTypeTexts::generalTypeName(10), QStringLiteral("Opening"));
    QCOMPARE(EventTypeTexts::specificTypeText(10, 1), QStringLiteral("Early"));
    QCOMPARE(EventTypeTexts::alarmTypeText(1), QStringLiteral("Fire"));
    QCOMPARE(EventTypeTexts::alarmTypeText(38), QStringLiteral("Fire Supervisory"));
    // 39 is the first number past the alarm texts, and alarmTypeText answers it with the same
    // default wording as specificTypeText.
    QCOMPARE(EventTypeTexts::alarmTypeText(39),
        QStringLiteral("Error - general/specific type not recognized by downloader."));
}

QTEST_APPLESS_MAIN(tst_EventTypeTexts)
#include "tst_EventTypeTexts.moc"
