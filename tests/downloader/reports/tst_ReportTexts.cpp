/*
 * Checks the small functions that turn stored codes, times and bit sets into the words of the
 * printed reports. They need no database, so there is no setup, and a test depends on its table
 * row alone. In several tables the function under test is called while the row is being built, and
 * the test body just compares two finished values. Others pass raw input and make the call in the
 * body. Many rows sit on the edges: the first and last known code, the value beyond them, zero and
 * Null.
 */
#include "controls/texts/AuthorityLevelText.h"
#include "downloader/reports/Cp1252.h"
#include "downloader/reports/ProgrammableOutputReport.h"
#include "downloader/reports/ReportTexts.h"

#include <QDateTime>
#include <QtTest>

// The report decoders that need nothing but their arguments, from the
// edge cases of the printed reports.
class tst_ReportTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemValues_data();
    void systemValues();
    void codeNames_data();
    void codeNames();
    void accessCodeDescription_data();
    void accessCodeDescription();
    void floorText_data();
    void floorText();
    void specificTypeText_data();
    void specificTypeText();
    void mappingParts_data();
    void mappingParts();
    void ledData_data();
    void ledData();
    void scheduleTexts_data();
    void scheduleTexts();
    void pagerReporting();
    void cp1252RoundTrip_data();
    void cp1252RoundTrip();
};

void tst_ReportTexts::systemValues_data()
{
    // The kind selects the function in the test body, so one table can serve four functions.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // 200 x 0.05889 = 11.778, shown with one decimal as 11.8 and followed by the stored value in
    // brackets.
    QTest::newRow("battery 200") << "battery" << QVariant(200) << "11.8 (200)";
    // 85 x 0.05889 = 5.00565 -> 5.0; 17 x 0.05889 = 1.00113 -> 1.0
    QTest::newRow("battery 85") << "battery" << QVariant(85) << "5.0 (85)";
    QTest::newRow("battery 0") << "battery" << QVariant(0) << "0.0 (0)";
    // Null gives an empty text, unlike 0 above, which is a real reading and is printed.
    QTest::newRow("battery null") << "battery" << QVariant() << "";
    // Both response rows fit a factor of 0.016: 25 gives 0.4 and 100 gives 1.6.
    QTest::newRow("response 25") << "response" << QVariant(25) << "0.4 (25)";
    QTest::newRow("response 100") << "response" << QVariant(100) << "1.6 (100)";
    // The date is day zero of OLE dates, which is what a time stored without a date carries. It
    // must not show up in the result. The hour has no leading zero, the minutes keep theirs.
    QTest::newRow("stime 9:05") << "time" << QVariant(QDateTime(QDate(1899, 12, 30), QTime(9, 5))) << "9:05";
    QTest::newRow("stime 14:07") << "time" << QVariant(QDateTime(QDate(1899, 12, 30), QTime(14, 7)))
                                 << "14:07";
    QTest::newRow("cadence 4") << "cadence" << QVariant(4) << "Fast Modulated";
    QTest::newRow("cadence 9") << "cadence" << QVariant(9) << "Unknown";
}

void tst_ReportTexts::systemValues()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QString actual;
    // A kind that is not named here falls through to cadenceName(), so a new kind needs its own
    // branch.
    if (kind == "battery")
        actual = ReportTexts::scaledBatteryVoltage(stored);
    else if (kind == "response")
        actual = ReportTexts::scaledResponseTime(stored);
    else if (kind == "time")
        actual = ReportTexts::hourMinute(stored);
    else
        actual = ReportTexts::cadenceName(stored.toInt());
    QCOMPARE(actual, shown);
}

void tst_ReportTexts::codeNames_data()
{
    // The decoder runs while this table is filled, before the test body is entered for any row.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("authority 253") << AuthorityLevelText::name(253) << "Primary";
    // A level without a name is printed as its number, not as "Unknown".
    QTest::newRow("authority 3") << AuthorityLevelText::name(3) << "3";
    QTest::newRow("limit 0") << ReportTexts::limitTypeName(0) << "Permanent";
    QTest::newRow("limit 1") << ReportTexts::limitTypeName(1) << "Use";
    QTest::newRow("limit 2") << ReportTexts::limitTypeName(2) << "Day";
    // Key codes without a text give an empty string, while the priorities below answer "Unknown".
    // The two fallbacks are not interchangeable in a printed report.
    QTest::newRow("keyfob 2") << ReportTexts::keyfobKeyName(2) << "";
    QTest::newRow("keyfob 12") << ReportTexts::keyfobKeyName(12) << "Incrimental arming. 0>1, 1>2, 2>3";
    QTest::newRow("keyfob 17") << ReportTexts::keyfobKeyName(17) << "";
    // The named priorities end at 10. Rows 0 and 11 hold the values just outside, so an index
    // shifted by one shows up here.
    QTest::newRow("priority 0") << ReportTexts::alarmPriorityName(0) << "Unknown";
    QTest::newRow("priority 10") << ReportTexts::alarmPriorityName(10) << "Other Trouble";
    QTest::newRow("priority 11") << ReportTexts::alarmPriorityName(11) << "Unknown";
    QTest::newRow("delay 3") << ReportTexts::reportingDelayName(3) << "Standard Delay";
    QTest::newRow("delay 4") << ReportTexts::reportingDelayName(4) << "Unknown";
    // These format functions return a QVariant, which is turned into text to fit the column.
    QTest::newRow("pager format 0") << ReportTexts::pagerFormatText(0).toString() << "TAP at 300pbs (FSK)";
    QTest::newRow("character format 1") << ReportTexts::pagerCharacterFormatText(1).toString() << "7, E, 1";
    QTest::newRow("phone format 3") << ReportTexts::phoneFormatText(3).toString() << "";
    QTest::newRow("menu type 0") << ReportTexts::menuOutputTypeText(0) << "Neither";
    // For type 2 the second argument picks the device: 0 and 2 have names, and 3 gives an empty
    // text rather than "Unknown Type".
    QTest::newRow("rf smoke 0") << ReportTexts::rfDeviceTypeText(2, 0) << "594 Smoke";
    QTest::newRow("rf smoke 2") << ReportTexts::rfDeviceTypeText(2, 2) << "CO Detector";
    QTest::newRow("rf smoke 3") << ReportTexts::rfDeviceTypeText(2, 3) << "";
    QTest::newRow("rf 16") << ReportTexts::rfDeviceTypeText(16, 0) << "Unknown Type";
    QTest::newRow("rf 17") << ReportTexts::rfDeviceTypeText(17, 0) << "Tizavo Smoke";
    QTest::newRow("rf 23") << ReportTexts::rfDeviceTypeText(23, 0) << "Unknown Type";
    // A negative type must be caught before it can serve as an index.
    QTest::newRow("rf -1") << ReportTexts::rfDeviceTypeText(-1, 0) << "Unknown Type";
    QTest::newRow("rf keyfob") << ReportTexts::rfDeviceTypeText(15, 1) << "Keyfob";
    QTest::newRow("card 11") << ReportTexts::dockettTypeText(11) << "";
    QTest::newRow("card 7") << ReportTexts::dockettTypeText(7) << "Unknown";
    QTest::newRow("fixed type 3") << ReportTexts::fixedOutputTypeText(3) << "Unknown";
    // The ID is read as hex and printed as eight decimal digits: 3E8 is 1000, so the result is
    // 00001000.
    QTest::newRow("module id") << ReportTexts::eightDigitId("0003E8") << "00001000";
    QTest::newRow("led module id") << ReportTexts::eightDigitId("0186A0") << "00100000";
    QTest::newRow("empty module id") << ReportTexts::eightDigitId("") << "00000000";
    // Both FF and FFFFFF mean that no ID was set. The next value after FF, hex 100, is a real one
    // and prints as 00000256.
    QTest::newRow("buddy FF") << ReportTexts::buddyTransmitId("0000FF") << "Not Set";
    QTest::newRow("buddy FFFFFF") << ReportTexts::buddyTransmitId("FFFFFF") << "Not Set";
    QTest::newRow("buddy 100") << ReportTexts::buddyTransmitId("000100") << "00000256";
    QTest::newRow("response 17") << ProgrammableOutputReport::outputResponseName(17) << "Strobe partition 1";
    // Response 41 has no name, so a statement carrying it still prints a word.
    QTest::newRow("response 41") << ProgrammableOutputReport::outputResponseName(41) << "Unknown";
}

void tst_ReportTexts::codeNames()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    // Exact comparison: spaces, case and spelling of the printed texts all count.
    QCOMPARE(actual, expected);
}

void tst_ReportTexts::accessCodeDescription_data()
{
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<int>("partitions");
    QTest::addColumn<QString>("text");
    // The ID 0 and a missing ID mean the same user here.
    QTest::newRow("0") << QVariant(0) << 4 << "Installer";
    QTest::newRow("null") << QVariant() << 4 << "Installer";
    QTest::newRow("1") << QVariant(1) << 4 << "Partition 1 primary";
    QTest::newRow("4") << QVariant(4) << 4 << "Partition 4 primary";
    // The global code follows the partition codes: with 4 partitions, IDs 1 to 4 are the partition
    // primaries, 5 is global, and from 6 on they are plain users.
    QTest::newRow("5") << QVariant(5) << 4 << "Primary Global";
    QTest::newRow("6") << QVariant(6) << 4 << "User 6";
    QTest::newRow("40") << QVariant(40) << 4 << "User 40";
    // Without partitions the same rule moves down: 0 + 1 = 1 is already the global code and 2 the
    // first plain user.
    QTest::newRow("no partitions 1") << QVariant(1) << 0 << "Primary Global";
    QTest::newRow("no partitions 2") << QVariant(2) << 0 << "User 2";
}

void tst_ReportTexts::accessCodeDescription()
{
    QFETCH(QVariant, id);
    QFETCH(int, partitions);
    QFETCH(QString, text);
    QCOMPARE(ReportTexts::accessCodeDescription(id, partitions), text);
}

void tst_ReportTexts::floorText_data()
{
    // Floor and text are variants so that the Null row can go in and come out as Null.
    QTest::addColumn<QVariant>("floor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QVariant>("text");
    QTest::newRow("90 at 5") << QVariant(90) << 5 << QVariant("90");
    // At revision 5 the floors above 90 are basements: 91 - 90 = 1. The row before it holds 90
    // itself as an ordinary floor.
    QTest::newRow("91 at 5") << QVariant(91) << 5 << QVariant("Sub 1");
    QTest::newRow("93 at 6") << QVariant(93) << 6 << QVariant("Sub 3");
    // At revision 4 the limit is 20, so 21 is Sub 1 and 20 stays a floor. These texts use a space,
    // while the condition sentences of the output report write "Sub-5" with a hyphen.
    QTest::newRow("21 at 4") << QVariant(21) << 4 << QVariant("Sub 1");
    QTest::newRow("20 at 4") << QVariant(20) << 4 << QVariant("20");
    // Null must stay Null: an empty text would not compare equal to an invalid variant.
    QTest::newRow("null") << QVariant() << 6 << QVariant();
}

void tst_ReportTexts::floorText()
{
    QFETCH(QVariant, floor);
    QFETCH(int, revision);
    QFETCH(QVariant, text);
    QCOMPARE(ReportTexts::floorText(floor, revision), text);
}

void tst_ReportTexts::specificTypeText_data()
{
    QTest::addColumn<int>("general");
    QTest::addColumn<int>("specific");
    QTest::addColumn<QString>("text");
    QTest::newRow("swinger") << 8 << 2 << "Swinger";
    QTest::newRow("past its run") << 6 << 20 << "Direct";
    // The names of these two rows give a lookup key of 500 plus the specific type: 19 makes 519,
    // which has a text, and 7 makes 507, which has none.
    QTest::newRow("key 519") << 18 << 19 << "Liquid Level";
    QTest::newRow("key 507") << 18 << 7 << "Error - general type 18/specific type 7 type not recognized.";
    // The largest signed 16-bit value: adding a base to it must not wrap round to a valid key, and
    // the message has to show the number as it was passed in.
    QTest::newRow("overflow") << 1 << 32767
                              << "Error - general type 1/specific type 32767 type not recognized.";
    QTest::newRow("negative") << 1 << -1 << "Error - general type 1/specific type -1 type not recognized.";
    // A general type outside the known ones gives an empty text. The error message is for a known
    // general type with an unknown specific one.
    QTest::newRow("general 0") << 0 << 1 << "";
    QTest::newRow("general 20") << 20 << 1 << "";
}

void tst_ReportTexts::specificTypeText()
{
    QFETCH(int, general);
    QFETCH(int, specific);
    QFETCH(QString, text);
    QCOMPARE(ReportTexts::specificTypeText(general, specific), text);
}

void tst_ReportTexts::mappingParts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bits 1 2") << ReportTexts::bitNumberList(3) << " 1 2";
    // Bits are numbered from 1, so hex 81 gives 1 and 8. Each number brings its own leading space,
    // which callers rely on when they join the list to a label.
    QTest::newRow("bits 1 8") << ReportTexts::bitNumberList(0x81) << " 1 8";
    QTest::newRow("no bits") << ReportTexts::bitNumberList(0) << "";
    // The low four bits belong to card 1 and the high four to card 2. Hex 31 has a low half of 1,
    // output 1, and a high half of 3, outputs 1 and 2.
    QTest::newRow("dockett 0x31") << ReportTexts::dockettOutputText(0x31)
                                  << "Dockett: Card 1 Output(s) 1 Card 2 Output(s) 1 ,2";
    QTest::newRow("dockett 0") << ReportTexts::dockettOutputText(0) << "Dockett:";
    // Each word ends in its own space, hence the two spaces in the middle and the one at the end.
    QTest::newRow("radio 3") << ReportTexts::longRangeRadioText(3) << "Long Range Radio: Silent  Trouble ";
    // A set bit without a name adds nothing, so just the label remains.
    QTest::newRow("radio 0x40") << ReportTexts::longRangeRadioText(0x40) << "Long Range Radio:";
}

void tst_ReportTexts::mappingParts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_ReportTexts::ledData_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("data1");
    QTest::addColumn<int>("data2");
    QTest::addColumn<QString>("functionText");
    QTest::addColumn<QString>("dataText");
    // The zone comes from two bytes, low one first: 4 + 1 x 256 = 260.
    QTest::newRow("zone 260") << 1 << 4 << 1 << "Zone Status 1"
                              << "Zone 260";
    // Zone 0 is no zone, so the function keeps its name and the data reads "None".
    QTest::newRow("zone none") << 1 << 0 << 0 << "Zone Status 1"
                               << "None";
    QTest::newRow("output") << 5 << 2 << 0 << "Output Status 2"
                            << "Output 2";
    QTest::newRow("partition") << 7 << 3 << 0 << "Partition Status 2"
                               << "Partition 3";
    // This function has no target, so the 3 in the first data byte is ignored.
    QTest::newRow("trouble") << 8 << 3 << 0 << "System Trouble"
                             << "None";
    QTest::newRow("disabled") << 0 << 3 << 0 << "Disabled"
                              << "None";
    // A function number past the known ones is treated like 0, in both texts.
    QTest::newRow("16") << 16 << 3 << 0 << "Disabled"
                        << "None";
}

void tst_ReportTexts::ledData()
{
    QFETCH(int, function);
    QFETCH(int, data1);
    QFETCH(int, data2);
    QFETCH(QString, functionText);
    QFETCH(QString, dataText);
    // The two texts come from separate calls that read the same function number, so they are
    // checked together to keep them in step.
    QCOMPARE(ReportTexts::ledFunctionText(function), functionText);
    QCOMPARE(ReportTexts::ledDataText(function, data1, data2), dataText);
}

void tst_ReportTexts::scheduleTexts_data()
{
    // Some functions return a variant and others a string. Variants on both sides let one table
    // hold both and keep Null apart from an empty text.
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");
    // The hemisphere is part of the code: 4 and 5 give the same sunrise and sunset text for north
    // and south.
    QTest::newRow("daylight 5") << ReportTexts::daylightText(5) << QVariant("South Sunrise/Sunset");
    QTest::newRow("daylight 4") << ReportTexts::daylightText(4) << QVariant("North Sunrise/Sunset");
    QTest::newRow("daylight 10") << ReportTexts::daylightText(10) << QVariant("North None/Sunrise");
    QTest::newRow("daylight 19") << ReportTexts::daylightText(19) << QVariant("Unknown");
    // A missing value stays Null, while the unknown code 19 above prints a word.
    QTest::newRow("daylight null") << ReportTexts::daylightText(QVariant()) << QVariant();
    QTest::newRow("arming 9") << ReportTexts::armingTypeText(9) << QVariant("");
    QTest::newRow("arming 5") << ReportTexts::armingTypeText(5) << QVariant("none/Arm");
    QTest::newRow("duration 2") << ReportTexts::durationText(2) << QVariant("");
    QTest::newRow("duration 1") << ReportTexts::durationText(1) << QVariant("Weekly");
    // Noon and midnight are the edges of a twelve-hour clock: 12:05 stays at 12 with PM, and 0:30
    // becomes 12 with AM, not 0.
    QTest::newRow("noon") << QVariant(
        ReportTexts::twelveHourTime(QDateTime(QDate(1899, 12, 30), QTime(12, 5))))
                          << QVariant("12:05 PM");
    QTest::newRow("midnight") << QVariant(
        ReportTexts::twelveHourTime(QDateTime(QDate(1899, 12, 30), QTime(0, 30))))
                              << QVariant("12:30 AM");
    // Unlike daylightText(), this function turns a missing value into an empty text, not Null.
    QTest::newRow("no time") << QVariant(ReportTexts::twelveHourTime(QVariant())) << QVariant("");
    QTest::newRow("list 3") << QVariant(ReportTexts::holidayListText(3)) << QVariant("B");
    QTest::newRow("list 1") << QVariant(ReportTexts::holidayListText(1)) << QVariant("A");
    // Month comes first, both in the arguments and in the text, with two digits for each part.
    QTest::newRow("5 March") << QVariant(ReportTexts::holidayDate(3, 5)) << QVariant("03/05");
    // Flags are numbered from 1: positions 0, 4 and 11 are set and print as 1, 5 and 12. No comma
    // follows the last one.
    QTest::newRow("schedules") << QVariant(ReportTexts::scheduleList(
        { true, false, false, false, true, false, false, false, false, false, false, true }))
                               << QVariant("1, 5, 12");
}

void tst_ReportTexts::scheduleTexts()
{
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    QCOMPARE(actual.toString(), expected.toString());
    // A Null variant and an empty text both convert to an empty string, so the line above cannot
    // tell them apart.
    QCOMPARE(actual.isNull(), expected.isNull());
}

void tst_ReportTexts::pagerReporting()
{
    // The first argument adds the word "System"; the flags are partitions counted from 1, so
    // positions 0 and 2 print as 1 and 3.
    QCOMPARE(ReportTexts::pagerReporting(true, { true, false, true, false, false, false, false, false }),
        QStringLiteral("System 1 3"));
    // Without "System" the space before the number stays, because the space belongs to the number.
    QCOMPARE(ReportTexts::pagerReporting(false, { false, true, false, false, false, false, false, false }),
        QStringLiteral(" 2"));
    // With nothing set there is neither a label nor a stray space.
    QCOMPARE(ReportTexts::pagerReporting(false, QList<bool>(8, false)), QString());
    QCOMPARE(
        ReportTexts::pagerReporting(true, QList<bool>(8, true)), QStringLiteral("System 1 2 3 4 5 6 7 8"));
}

void tst_ReportTexts::cp1252RoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "Notes : a\tb" << QByteArray("Notes : a\tb");
    // Here the page agrees with Latin-1, so this row alone would also pass with a plain Latin-1
    // conversion.
    QTest::newRow("latin") << QString::fromUtf8("caf\u00e9") << QByteArray("caf\xe9");
    // The euro sign and the curly quotes lie in the range 80 to 9F, where Latin-1 has control
    // codes. This is the row that needs the real Windows-1252 table.
    QTest::newRow("euro and quotes") << QString::fromUtf8("\u20ac \u201cx\u201d")
                                     << QByteArray("\x80 \x93x\x94");
}

void tst_ReportTexts::cp1252RoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Both directions are checked against fixed bytes. Encoding and decoding in a circle would not
    // notice two tables that are wrong in the same way.
    QCOMPARE(Cp1252::encode(text), bytes);
    QCOMPARE(Cp1252::decode(bytes), text);
    // A character the page lacks becomes one "?", a pair of surrogates too.
    QCOMPARE(Cp1252::encode(QString::fromUtf8("\u0416\U0001F600")), QByteArray("??"));
}

QTEST_MAIN(tst_ReportTexts)
#include "tst_ReportTexts.moc"
