/*
 * Checks the report catalog against a test database, from its list of entries down to the order of
 * the fields in each report tested. The first tests work on the catalog itself: its entries, the
 * lookup by box number and the refusal to build a box without a report. The later ones open an
 * account database, wrap its data source in a ReportContext and pass that to ReportCatalog::build,
 * then inspect the table or the detail layout of the result. The tests share no members, so each
 * one sets up its own database and context and they can run in any order once initTestCase has
 * run.
 */
#include "ReportsTestSupport.h"
#include "downloader/reports/ReportCatalog.h"

#include <QSet>
#include <QStringList>
#include <QtTest>
#include <algorithm>
#include <stdexcept>

// The table of reports: one report for every box of the printing form but
// the programmable outputs' text file; each report's table declares its
// fields in its own order, whatever order they print in.
class tst_ReportCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name before the first test function, so the database
    // requirement is dealt with before a test opens an account.
    void initTestCase();
    void everyBoxButTheTextFile();
    void theTextFileBoxHasNoReport();
    void historyTakesTheFilter();
    // Qt Test pairs this with the slot of the same name without _data, so the two have to be
    // renamed together.
    void fieldsDeclaredInTheirOrder_data();
    void fieldsDeclaredInTheirOrder();
};

void tst_ReportCatalog::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_ReportCatalog::everyBoxButTheTextFile()
{
    // Box numbers are the key find() looks up, so a second entry with the same number fails at
    // once, with that entry's name as the message.
    QSet<int> boxes;
    QSet<QString> names;
    for (const ReportCatalog::Entry &entry : ReportCatalog::entries()) {
        QVERIFY2(!boxes.contains(entry.box), entry.name);
        boxes.insert(entry.box);
        names.insert(QString::fromLatin1(entry.name));
        QVERIFY(entry.build);
        // This compares addresses, not contents: find() has to return the very element that
        // entries() lists, so both must work on the same storage.
        QCOMPARE(ReportCatalog::find(entry.box), &entry);
    }
    // The boxes are already known to be distinct, so a name used twice leaves the name set
    // smaller: three entries with two names would give 2 against 3.
    QCOMPARE(names.size(), boxes.size());
    // Works in both directions: a box missing from the catalog fails, and so does an entry added
    // for ProgrammableOutputs.
    for (int box = 0; box < PrintForm::BoxCount; ++box)
        QCOMPARE(boxes.contains(box), box != PrintForm::ProgrammableOutputs);
    // BoxCount is one past the last box, and find() answers it with null, where build() throws for
    // a box it has no report for.
    QVERIFY(!ReportCatalog::find(PrintForm::BoxCount));
}

void tst_ReportCatalog::theTextFileBoxHasNoReport()
{
    // The order of these three matters: locals are destroyed in reverse, so the context goes
    // before the data source whose raw pointer it was given, and the data source before the
    // database.
    ReportAccountDatabase db;
    auto ds = db.openDataSource();
    ReportContext context(ds.get());
    // A box of the form that has no report and a number outside the form are refused with the same
    // exception type.
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument, ReportCatalog::build(PrintForm::ProgrammableOutputs, context));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReportCatalog::build(-1, context));
}

void tst_ReportCatalog::historyTakesTheFilter()
{
    ReportAccountDatabase db;
    auto ds = db.openDataSource();
    ReportContext context(ds.get());
    // The wide range must find rows first; without that check, a count of zero under the narrow
    // range would prove nothing about the filter.
    ReportOptions open;
    open.history.start = QDate(1999, 1, 1);
    open.history.end = QDate(9999, 12, 31);
    const int all = ReportCatalog::build(PrintForm::HistoryBuffer, context, open).table.rowCount();
    QVERIFY(all > 0);
    ReportOptions none = open;
    // The range becomes 1 January 1999 to 2 January 1999. Both bounds are exclusive, so events on
    // either date are left out as well.
    none.history.end = open.history.start.addDays(1); // strictly between: no day at all
    QCOMPARE(ReportCatalog::build(PrintForm::HistoryBuffer, context, none).table.rowCount(), 0);
}

void tst_ReportCatalog::fieldsDeclaredInTheirOrder_data()
{
    // Each row below streams its values in the order of these columns. The boxes are cast to int
    // because Qt Test checks the type of a streamed value against its column. A report is checked
    // only if it has a row here.
    QTest::addColumn<int>("box");
    QTest::addColumn<QStringList>("declared"); // the table's fields
    QTest::addColumn<QStringList>("printed"); // the detail's fields, line by line, left to right

    {
        // Names are separated by exactly one space, also across the joined literals, since split()
        // would turn a doubled space into an empty name and a missing one would fuse two names.
        const QStringList declared
            = QStringLiteral("AccountNumber Folder PanelType PanelRevision BusinessName StreetAddressLine1 "
                             "StreetAddressLine2 City State ZipCode InstallationDate ContactsLastName "
                             "ContactsFirstName ContactsPhoneNumber ContactsPagerNumber ContactsFaxNumber "
                             "PanelPhoneNumberLine1 PanelPhoneNumberLine2 UserField1 UserField2 Notes")
                  .split(u' ');
        // InstallationDate is declared eleventh but prints third, and the contact fields print
        // interleaved with the address fields.
        QTest::newRow("customer")
            << int(PrintForm::CustomerData) << declared
            << QStringLiteral("AccountNumber Folder InstallationDate PanelType PanelRevision BusinessName "
                              "ContactsLastName StreetAddressLine1 ContactsFirstName StreetAddressLine2 "
                              "ContactsPhoneNumber City ContactsPagerNumber State ZipCode ContactsFaxNumber "
                              "PanelPhoneNumberLine1 PanelPhoneNumberLine2 UserField1 UserField2 Notes")
                   .split(u' ');
    }
    {
        const QStringList declared
            = QStringLiteral("PartitionNumber SpecificType GeneralType Report2Phone1 Report2Phone2 Print "
                             "StoreInHistoryBuffer Report2Pager Report2Buddy HighPriority Notes")
                  .split(u' ');
        // Only GeneralType and SpecificType change places in print.
        QTest::newRow("event mask")
            << int(PrintForm::EventMask) << declared
            << QStringLiteral("PartitionNumber GeneralType SpecificType Report2Phone1 Report2Phone2 Print "
                              "StoreInHistoryBuffer Report2Pager Report2Buddy HighPriority Notes")
                   .split(u' ');
    }
    {
        const QStringList declared
            = QStringLiteral("PartitionNumber SpecificType NotAbortable ReportingDelay Priority Notes")
                  .split(u' ');
        // Passing the same list twice states that the fields print in the order they are declared.
        QTest::newRow("alarm priority") << int(PrintForm::AlarmPriority) << declared << declared;
    }
    {
        const QStringList declared = QStringLiteral(
            "PartitionNumber SensorNumber Group SensorId DelayedSensor SupervisoryTimeB CriticalSensor "
            "NormallyOpen FaultThreshold Floor SensorText MessageNumber ZoneBypassGroup")
                                         .split(u' ');
        // The five fields from DelayedSensor to FaultThreshold print in reverse order, and
        // SensorText moves up to fourth.
        QTest::newRow("zones")
            << int(PrintForm::Zones) << declared
            << QStringLiteral(
                   "SensorNumber PartitionNumber SensorId SensorText Group FaultThreshold NormallyOpen "
                   "CriticalSensor SupervisoryTimeB DelayedSensor Floor MessageNumber ZoneBypassGroup")
                   .split(u' ');
    }
    {
        const QStringList declared
            = QStringLiteral("Id PartitionNumber CodeDigits Authority LimitingType Limit UserText Notes")
                  .split(u' ');
        QTest::newRow("access codes") << int(PrintForm::AccessCodes) << declared << declared;
    }
    {
        const QStringList declared
            = QStringLiteral("Type ID Enabled Digits NumberOfAttempts Format CharacterFormat PagerReporting "
                             "PinNumber MaxMessageLength Notes")
                  .split(u' ');
        // Digits is declared fourth but prints tenth, just before Notes.
        QTest::newRow("phones") << int(PrintForm::Phones) << declared
                                << QStringLiteral("Type ID Enabled NumberOfAttempts Format CharacterFormat "
                                                  "PagerReporting PinNumber MaxMessageLength Digits Notes")
                                       .split(u' ');
    }
    {
        const QStringList declared
            = QStringLiteral("EventNumber Date Time PartitionNumber GeneralType SpecificType Text IsValid")
                  .split(u' ');
        // IsValid is declared last but prints fifth, ahead of the event types and the text.
        QTest::newRow("history")
            << int(PrintForm::HistoryBuffer) << declared
            << QStringLiteral("EventNumber Date Time PartitionNumber IsValid GeneralType SpecificType Text")
                   .split(u' ');
    }
    {
        const QStringList declared
            = QStringLiteral("BusId UnitNumber DeviceID Type Partition UserText").split(u' ');
        QTest::newRow("accessories") << int(PrintForm::AccessoryModules) << declared << declared;
    }
    {
        const QStringList declared = QStringLiteral("PartitionNumber OutputType OutputLocation").split(u' ');
        QTest::newRow("fixed outputs") << int(PrintForm::FixedOutputs) << declared << declared;
    }
    {
        const QStringList declared = QStringLiteral(
            "Authority Partition Level1 Level2 Level3 Level4 Level5 RemoteAccess StandardSensorBypass "
            "CriticalSensorBypass SensorTest PhoneTest ScheduleMenuAccess Notes")
                                         .split(u' ');
        // Only the first two fields, Authority and Partition, change places.
        QTest::newRow("authority levels")
            << int(PrintForm::AuthorityLevels) << declared
            << QStringLiteral(
                   "Partition Authority Level1 Level2 Level3 Level4 Level5 RemoteAccess StandardSensorBypass "
                   "CriticalSensorBypass SensorTest PhoneTest ScheduleMenuAccess Notes")
                   .split(u' ');
    }
    {
        const QStringList declared
            = QStringLiteral("PartitionNumber ListNumber HolidayNumber Date Notes").split(u' ');
        QTest::newRow("holidays") << int(PrintForm::HolidayList) << declared << declared;
    }
    {
        // The comparison is case-sensitive, so OutPut has to keep its inner capital.
        const QStringList declared = QStringLiteral("Partition OutPut Type Text Notes").split(u' ');
        QTest::newRow("menu outputs") << int(PrintForm::MenuOutputs) << declared << declared;
    }
    {
        const QStringList declared = QStringLiteral("Type Partition Schedules").split(u' ');
        QTest::newRow("actions") << int(PrintForm::Action) << declared << declared;
    }
    {
        const QStringList declared = QStringLiteral(
            "PartitionNumber ScheduleNumber Monday Tuesday Wednesday Thursday Friday Saturday Sunday OnTime "
            "OffTime Duration NormalSchedule HolidayASchedule HolidayBSchedule TemporarySchedule ArmingType "
            "OpenCloseSchedule DaylightSchedule Notes")
                                         .split(u' ');
        // The weekdays are declared third to ninth but print tenth to sixteenth, after the times
        // and some of the schedule flags.
        QTest::newRow("schedules")
            << int(PrintForm::Schedule) << declared
            << QStringLiteral(
                   "PartitionNumber ScheduleNumber OnTime OffTime Duration ArmingType NormalSchedule "
                   "OpenCloseSchedule TemporarySchedule Monday Tuesday Wednesday Thursday Friday Saturday "
                   "Sunday HolidayASchedule HolidayBSchedule DaylightSchedule Notes")
                   .split(u' ');
    }
    {
        const QStringList declared
            = QStringLiteral("LEDIndex LEDModuleID LEDNumber LEDFunction LEDData Notes").split(u' ');
        QTest::newRow("LEDs") << int(PrintForm::Led) << declared << declared;
    }
    {
        const QStringList declared = QStringLiteral(
            "SensorNumber1 PartitionNumber1 SensorId1 SensorNumber2 PartitionNumber2 SensorId2 SensorNumber3 "
            "PartitionNumber3 SensorId3 SensorNumber4 PartitionNumber4 SensorId4 TransmitId BusTXDevice")
                                         .split(u' ');
        // TransmitId and BusTXDevice are declared last but print first; the four numbered sensor
        // groups keep their order.
        QTest::newRow("buddy") << int(PrintForm::Buddy) << declared
                               << QStringLiteral(
                                      "TransmitId BusTXDevice SensorNumber1 PartitionNumber1 SensorId1 "
                                      "SensorNumber2 PartitionNumber2 SensorId2 SensorNumber3 "
                                      "PartitionNumber3 SensorId3 SensorNumber4 PartitionNumber4 SensorId4")
                                      .split(u' ');
    }
}

// Runs once for each data row. It checks the table's declaration before the layout, and a failed
// QCOMPARE returns at once, so a wrong declaration hides the layout result for that row.
void tst_ReportCatalog::fieldsDeclaredInTheirOrder()
{
    QFETCH(int, box);
    QFETCH(QStringList, declared);
    QFETCH(QStringList, printed);

    ReportAccountDatabase db;
    auto ds = db.openDataSource();
    ReportContext context(ds.get());
    // No options are passed, so the reports are built with the defaults of build().
    const BuiltReport report = ReportCatalog::build(box, context);

    QStringList fields;
    for (const ReportTable::Field &field : report.table.fields())
        fields.append(field.name);
    QCOMPARE(fields, declared);

    // Sorts a copy because the report is const. The order in which the layout lists its cells is
    // therefore not tested, only their positions.
    QList<ReportCell> cells = report.layout.detail;
    // Top decides first, left only between cells with an equal top: cells at (top 0, left 50), (0,
    // 10) and (20, 0) come out as second, first, third. Fields meant for one line need exactly the
    // same top. Cells at the same position keep their layout order.
    std::stable_sort(cells.begin(), cells.end(), [](const ReportCell &a, const ReportCell &b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    QStringList shown;
    for (const ReportCell &cell : cells) {
        // Cells of other kinds are skipped, since only in a Field cell is the text compared as a
        // field name. A field placed twice or left out of the detail makes the lists differ.
        if (cell.kind == ReportCell::Kind::Field)
            shown.append(cell.text);
    }
    QCOMPARE(shown, printed);
}

// The class is defined in a .cpp file, so the moc output for its Q_OBJECT has to be included here,
// after the class definition.
QTEST_MAIN(tst_ReportCatalog)
#include "tst_ReportCatalog.moc"
