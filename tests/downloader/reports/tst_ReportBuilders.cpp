/*
 * Builds the account reports through PrintForm::buildReport, with no window shown, and checks
 * their rows, decoded texts and page layout. A test changes the account's rows, builds a report,
 * reads its table with displayText and, where layout matters, passes it to ReportPages::paginate;
 * two tests call the location lookups on a ReportContext directly. The database and form are kept
 * from one test to the next until a test sets m_dirty, after which cleanup closes the form and the
 * next init makes a new database. Message boxes are collected in m_boxes and must be cleared by
 * the test that expects them.
 */
#include "ReportsTestSupport.h"
#include "common/BusDeviceData.h"
#include "downloader/reports/OutputReports.h"
#include "downloader/reports/PrintForm.h"
#include "platform/ui/ReportOutput.h"
#include "platform/ui/ReportPages.h"
#include "support/ScriptedMessageBoxService.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each account report built from a real account: its window caption, one
// row per source row, headings on every page, the orientation; and the
// lookups that read the account's bus modules.
class tst_ReportBuilders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Runs first, and needs to: it compares with the fixture's own row counts, while the location
    // tests below replace the module rows without setting m_dirty.
    void everyReport_data();
    void everyReport();
    void zonesAcrossPages();
    void widestValuesWrap_data();
    void widestValuesWrap();
    void nullsPrintEmpty_data();
    void nullsPrintEmpty();
    void emptyGroupsGiveHeadingsAlone();
    void zoneLocation_data();
    void zoneLocation();
    void outputLocation_data();
    void outputLocation();
    void accessoriesAndBuddy();
    void actionsWithoutSchedules();
    void customerAndPartitionTexts();
    void phonesThenPagersAndMenuOutputs();
    void vocabularyFailureShowsError75_data();
    void vocabularyFailureShowsError75();
    void emptyVocabularyPrintsUndefinedWords_data();
    void emptyVocabularyPrintsUndefinedWords();
    void pdfOfAReport();

private:
    // May return a form left by an earlier test when nothing was changed. A test that changes rows
    // after a first report must reset the form, or it could get the rows read before.
    PrintForm *form();
    // Every text of every page shows whole in its cell.
    static void verifyNothingCut(const ReportPages &pages);

    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<ReportAccountDatabase> m_db;
    AccountPrintForm m_print;
    // Set by a test before its first change to the database, not after, because a failed check
    // returns early and the changed rows would then reach the next test.
    bool m_dirty = true;
};

void tst_ReportBuilders::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_ReportBuilders::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // Tests and data rows that just read share one database and form; a new one is made on the
    // first call or after a test that set m_dirty.
    if (m_db && !m_dirty)
        return;
    // The form and its data source are closed before the database goes, since they read through
    // its connection.
    m_print.close();
    m_db.reset();
    m_db = std::make_unique<ReportAccountDatabase>();
    m_dirty = false;
}

void tst_ReportBuilders::cleanup()
{
    if (m_dirty) {
        // The changed database itself stays until the next init replaces it.
        m_print.close();
    }
    const QStringList boxes = m_boxes->texts();
    m_boxes.reset();
    // Last, because a failed comparison leaves the function. Any box a test did not clear makes it
    // fail here.
    QCOMPARE(boxes, QStringList());
}

PrintForm *tst_ReportBuilders::form()
{
    return m_print.open(*m_db);
}

// Boxes 11 and 15 have no row here. Each row gives either a table to count or a fixed number of
// rows; the test adds the two, so the unused one must be empty or 0.
void tst_ReportBuilders::everyReport_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("tables"); // the rows of these tables, one report row each
    QTest::addColumn<int>("rows"); // or this many rows (when tables is empty)

    QTest::newRow("customer") << 0 << "Customer" << QStringList() << 1;
    QTest::newRow("system") << 1 << "System" << QStringList() << 1;
    QTest::newRow("partition") << 2 << "Partitions" << QStringList { "tblPartition" } << 0;
    QTest::newRow("event mask") << 3 << "Reproting Mask" << QStringList { "tblEventReportingMask" } << 0;
    QTest::newRow("alarm priority") << 4 << "Alarm Priority" << QStringList { "tblEventAlarmPriority" } << 0;
    QTest::newRow("zones") << 5 << "Zones" << QStringList { "tblSensor" } << 0;
    QTest::newRow("access codes") << 6 << "Accesscodes" << QStringList { "tblAccess" } << 0;
    QTest::newRow("phones") << 7 << "Phones" << QStringList { "tblPhone" } << 0;
    QTest::newRow("history") << 8 << "History" << QStringList { "tblHistoryBuffer" } << 0;
    // The space at the end belongs to the caption, so the full title has two spaces before "For".
    QTest::newRow("accessories") << 9 << "Accessories " << QStringList { "tblAccessoryModules" } << 0;
    QTest::newRow("fixed outputs") << 10 << "Fixed Outputs" << QStringList { "tblFixedOutputs" } << 0;
    QTest::newRow("authority") << 12 << "Programmable Authority" << QStringList { "tblAuthorityLevels" } << 0;
    QTest::newRow("holidays") << 13 << "Holiday List" << QStringList { "tblHoliday" } << 0;
    QTest::newRow("menu outputs") << 14 << "Menu Outputs" << QStringList { "tblMenuOutputControl" } << 0;
    QTest::newRow("schedules") << 16 << "Schedules" << QStringList { "tblSchedule" } << 0;
    QTest::newRow("leds") << 17 << "LEDs" << QStringList { "tblLED" } << 0;
    // One row even though tblBuddy can hold several: the report puts the buddy sensors side by
    // side in numbered fields.
    QTest::newRow("buddy") << 18 << "Buddy" << QStringList() << 1;
}

void tst_ReportBuilders::everyReport()
{
    QFETCH(int, box);
    QFETCH(QString, caption);
    QFETCH(QStringList, tables);
    QFETCH(int, rows);
    // For the reports that name a table rows starts at 0 and becomes the fixture's count for that
    // table; for the others the loop does nothing and the count stays 1.
    for (const QString &table : tables)
        rows += AccountFixture::rowCount(table);

    const BuiltReport report = form()->buildReport(box);
    QCOMPARE(report.layout.caption, caption + QStringLiteral(" For Account #") + ReportAccount);
    QCOMPARE(report.table.rowCount(), rows);
    // Box 5, the zones report, is the one report here printed in landscape.
    QCOMPARE(report.layout.orientation, box == 5 ? QPageLayout::Landscape : QPageLayout::Portrait);

    const ReportPages pages = ReportPages::paginate(report.layout, report.table);
    QCOMPARE(pages.pageLayout().orientation(), report.layout.orientation);
    // A set, so a row that appears on more than one page is counted once. Its size then equals the
    // row count when no row has been lost between pages.
    QSet<int> seen;
    const QStringList headings = pages.texts(0, ReportPages::Section::PageHeader);
    for (int p = 0; p < pages.pageCount(); ++p) {
        QCOMPARE(pages.texts(p, ReportPages::Section::PageHeader), headings);
        for (int row : pages.rowsOn(p))
            seen.insert(row);
    }
    QCOMPARE(seen.size(), rows);
    verifyNothingCut(pages);
}

// Compares the height each text needs with the height of its cell on the page. A failed QVERIFY2
// returns from this helper alone: the test is marked as failed, but the caller carries on.
void tst_ReportBuilders::verifyNothingCut(const ReportPages &pages)
{
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const ReportPages::Item &item : pages.page(p)) {
            if (item.kind == ReportPages::Item::Kind::Text)
                QVERIFY2(ReportPages::textHeight(item) <= item.rect.height(), qPrintable(item.text));
        }
    }
}

void tst_ReportBuilders::zonesAcrossPages()
{
    m_dirty = true;
    AccountFixture::Limits limits;
    // Ninety zones do not fit on one page, which the page count below confirms before the order of
    // the rows is checked.
    limits.sensors = 90;
    // The same order as in init: form and data source, then the old database, then the new one
    // with its own limits.
    m_print.close();
    m_db.reset();
    m_db = std::make_unique<ReportAccountDatabase>(limits);
    const BuiltReport report = form()->buildReport(PrintForm::Zones);
    QCOMPARE(report.table.rowCount(), 90);
    const ReportPages pages = ReportPages::paginate(report.layout, report.table);
    QVERIFY(pages.pageCount() > 1);
    QList<int> rows;
    for (int p = 0; p < pages.pageCount(); ++p) {
        QCOMPARE(pages.texts(p, ReportPages::Section::PageHeader).first(), QStringLiteral("Zone"));
        rows += pages.rowsOn(p);
    }
    QCOMPARE(rows.size(), 90);
    // With 90 entries and entry i equal to i, each zone is printed exactly once and in order
    // across the page breaks.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i), i);
}

void tst_ReportBuilders::widestValuesWrap_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("update"); // on the account's rows; empty for none
    QTest::addColumn<QString>("text"); // printed whole, over more than one line
    // Each pair is a stored ArmingType code and the words it prints as, for example 2 as
    // "Arm/Disarm". The loop makes one data row for each of the four.
    for (const auto &[code, name] : { std::pair { 2, "Arm/Disarm" }, std::pair { 1, "Disarm/Arm" },
             std::pair { 4, "Disarm/none" }, std::pair { 6, "none/Disarm" } })
        QTest::addRow("schedule %s", name)
            << int(PrintForm::Schedule)
            << QStringLiteral("UPDATE \"tblSchedule\" SET \"ArmingType\" = %1 WHERE \"AccountId\" = ?")
                   .arg(code)
            << QString::fromLatin1(name);
    // An empty update: this label is printed from the fixture's rows as they are, so the database
    // stays clean for the next row.
    QTest::newRow("buddy device label") << int(PrintForm::Buddy) << QString() << "System TX Device :";
    QTest::newRow("alarm priority of an unknown type")
        << int(PrintForm::AlarmPriority)
        << "UPDATE \"tblEventAlarmPriority\" SET \"SpecificType\" = 250 WHERE \"AccountId\" = ? AND "
           "\"SpecificType\" = (SELECT MAX(\"SpecificType\") FROM \"tblEventAlarmPriority\")"
        << "Error - general type 1/specific type 250 type not recognized.";
}

void tst_ReportBuilders::widestValuesWrap()
{
    QFETCH(int, box);
    QFETCH(QString, update);
    QFETCH(QString, text);
    // The database is marked as changed just for rows that carry an update; the buddy row can go
    // on using the shared one.
    if (!update.isEmpty()) {
        m_dirty = true;
        m_db->exec(update);
    }
    const BuiltReport report = form()->buildReport(box);
    const ReportPages pages = ReportPages::paginate(report.layout, report.table);
    verifyNothingCut(pages);
    int found = 0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const ReportPages::Item &item : pages.page(p)) {
            // An item keeps its whole text even when it is drawn over several lines, so the full
            // string can be compared, and wraps tells that it was broken into lines.
            if (item.text == text) {
                ++found;
                QVERIFY(item.wraps);
            }
        }
    }
    // Without this the test would pass when the text was on no page at all.
    QVERIFY(found > 0);
}

void tst_ReportBuilders::nullsPrintEmpty_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column"); // set to Null on every row of the table
    QTest::addColumn<QStringList>("fields"); // empty on every report row
    // Gives the table rows below a short form: display name, report box, table, column to set to
    // Null, and the report fields that must then be empty.
    const auto row = [](const char *name, int box, const char *table, const char *column,
                         const QStringList &fields) {
        QTest::newRow(name) << box << QString::fromLatin1(table) << QString::fromLatin1(column) << fields;
    };
    row("phone format", PrintForm::Phones, "tblPhone", "Format", { "Format" });
    row("attempts", PrintForm::Phones, "tblPhone", "NumberOfAttempts", { "NumberOfAttempts" });
    row("pager character format", PrintForm::Phones, "tblPhone", "CharacterFormat", { "CharacterFormat" });
    row("max message length", PrintForm::Phones, "tblPhone", "MaxMessageLength", { "MaxMessageLength" });
    row("reporting delay", PrintForm::AlarmPriority, "tblEventAlarmPriority", "ReportingDelay",
        { "ReportingDelay" });
    row("alarm priority", PrintForm::AlarmPriority, "tblEventAlarmPriority", "Priority", { "Priority" });
    row("schedule duration", PrintForm::Schedule, "tblSchedule", "Duration", { "Duration" });
    row("arming type", PrintForm::Schedule, "tblSchedule", "ArmingType", { "ArmingType" });
    // The field name differs from the column: BusNumber is shown as BusId.
    row("module bus", PrintForm::AccessoryModules, "tblAccessoryModules", "BusNumber", { "BusId" });
    row("module partition", PrintForm::AccessoryModules, "tblAccessoryModules", "Partition", { "Partition" });
    // One column feeds four fields, because the buddy report spreads its sensors over one row.
    row("buddy partition", PrintForm::Buddy, "tblBuddy", "PartitionNumber",
        { "PartitionNumber1", "PartitionNumber2", "PartitionNumber3", "PartitionNumber4" });
    row("code authority", PrintForm::AccessCodes, "tblAccess", "Authority", { "Authority" });
    row("code limit type", PrintForm::AccessCodes, "tblAccess", "LimitingType", { "LimitingType" });
}

void tst_ReportBuilders::nullsPrintEmpty()
{
    QFETCH(int, box);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, fields);
    m_dirty = true;
    // An UPDATE on an empty table succeeds without changing anything, so the fixture must have
    // rows here for the test to mean something.
    QVERIFY(AccountFixture::rowCount(table) > 0);
    m_db->exec(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE \"AccountId\" = ?")
                   .arg(TableCatalog::quoted(table), TableCatalog::quoted(column)));
    const BuiltReport report = form()->buildReport(box);
    // Guards the loop below, which would check nothing if the report had no rows.
    QVERIFY(report.table.rowCount() > 0);
    for (int r = 0; r < report.table.rowCount(); ++r) {
        for (const QString &field : fields)
            QCOMPARE(report.table.displayText(r, field), QString());
    }
}

// A report without data is still a page: no rows, but the column headings are printed.
void tst_ReportBuilders::emptyGroupsGiveHeadingsAlone()
{
    m_dirty = true;
    for (const char *table : { "tblSensor", "tblAccess", "tblPhone", "tblEventReportingMask", "tblHoliday" })
        m_db->clear(QString::fromLatin1(table));
    // The boxes that belong to the five tables cleared above. A single form serves them all, since
    // it is first opened after the rows are gone.
    for (int box : { PrintForm::Zones, PrintForm::AccessCodes, PrintForm::Phones, PrintForm::EventMask,
             PrintForm::HolidayList }) {
        const BuiltReport report = form()->buildReport(box);
        QCOMPARE(report.table.rowCount(), 0);
        const ReportPages pages = ReportPages::paginate(report.layout, report.table);
        QCOMPARE(pages.pageCount(), 1);
        QVERIFY(!pages.texts(0, ReportPages::Section::PageHeader).isEmpty());
    }
}

void tst_ReportBuilders::zoneLocation_data()
{
    QTest::addColumn<int>("sensorType");
    QTest::addColumn<QString>("sensorId");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("zoneFunction");
    QTest::addColumn<QString>("text");
    // The device number is printed in decimal with eight digits: stored 0003E8 is hexadecimal for
    // 1000, hence "00001000".
    const QString module = QStringLiteral("00001000 ") + BusDeviceData::getDeviceName(4, 0, 0, 0, 8);
    QTest::newRow("panel smoke") << 1 << "000007" << 0 << 0 << "Panel Smoke";
    QTest::newRow("panel input 1") << 1 << "000000" << 0 << 0 << "Panel input 1";
    QTest::newRow("dockett 2 input 8") << 1 << "000017" << 0 << 0 << "Dockett 2 input 8";
    QTest::newRow("panel NAC") << 1 << "000020" << 0 << 0 << "Panel NAC";
    // The same test as for a module that is missing: with a small letter the ID is not taken as a
    // panel or Dockett input and ends up in the bus lookup, which finds no module.
    QTest::newRow("lower case is a bus input") << 1 << "00000a" << 0 << 0 << "Bus device not found Input 2-3";
    // In 005003 the 5 is the module's unit number and the 3 its input counted from 0, so the text
    // says "Input 4".
    QTest::newRow("bus input") << 1 << "005003" << 0 << 0 << module + " Input 4";
    // Unit 7 does exist in the table, but as a card of family 1. The bus lookup must not match it,
    // and the input is still named, 1 becoming "Input 2".
    QTest::newRow("no module on unit 7") << 1 << "007001" << 0 << 0 << "Bus device not found Input 2";
    // For sensor type 2 the ID is not looked at, so any string will do.
    QTest::newRow("analog") << 2 << "whatever" << 0 << 0 << "Analog Device";
    // For radio sensors the ID is printed as it is. The zone function then picks the model text: 1
    // adds "539 Smoke", while 3 adds nothing after "RF".
    QTest::newRow("rf smoke") << 0 << "1A2B3C" << 2 << 1 << "1A2B3C-RF 539 Smoke";
    QTest::newRow("rf smoke 3") << 3 << "1A2B3C" << 2 << 3 << "1A2B3C-RF ";
    // A sensor type outside the known ones gives an empty text, not an error.
    QTest::newRow("type 4") << 4 << "1A2B3C" << 2 << 3 << "";
}

void tst_ReportBuilders::zoneLocation()
{
    QFETCH(int, sensorType);
    QFETCH(QString, sensorId);
    QFETCH(int, deviceType);
    QFETCH(int, zoneFunction);
    QFETCH(QString, text);
    // Clears and writes the modules again for every row: no fresh database needed.
    m_db->clear(QStringLiteral("tblAccessoryModules"));
    const QStringList columns { "FamilyType", "UnitNumber", "BusNumber", "DeviceID", "CapabilityByte1",
        "CapabilityByte2", "CapabilityByte3", "CapabilityByte4", "NumberInputs" };
    m_db->insert(QStringLiteral("tblAccessoryModules"), columns, { 2, 5, 0, "0003E8", 4, 0, 0, 0, 8 });
    m_db->insert(
        QStringLiteral("tblAccessoryModules"), columns, { 1, 7, 0, "0003E9", 4, 0, 0, 0, 8 }); // a card
    // A new data source for each row, instead of the one behind form(), so that the lookup reads
    // the modules just written. It outlives the context, which keeps using it.
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    QCOMPARE(context.zoneLocationText(sensorType, sensorId, deviceType, zoneFunction), text);
}

void tst_ReportBuilders::outputLocation_data()
{
    QTest::addColumn<QList<int>>("bytes");
    QTest::addColumn<int>("capability1");
    QTest::addColumn<QString>("tail");
    // The ID is built from the first three bytes: 1, 2, 3 is hexadecimal 010203, decimal 66051.
    // The test fills in the device name at %1.
    const QString device = QStringLiteral("Bus Device: %1 (00066051)");
    // With 0, 0, 0 in front, a fourth byte of 1 means that no output is assigned.
    QTest::newRow("none") << QList<int> { 0, 0, 0, 1, 0 } << 4 << "None";
    // With 0, 0, 1 in front the fourth byte picks the kind: 1 is a Dockett, 2 the panel and 3 the
    // radio. The last byte is a set of bits, so 3 gives outputs 1 and 2.
    QTest::newRow("panel outputs") << QList<int> { 0, 0, 1, 2, 3 } << 4 << "Panel output(s)  1 2";
    // Each half of the last byte serves one card: in 0x31 the low half 1 is output 1 of card 1,
    // the high half 3 is outputs 1 and 2 of card 2.
    QTest::newRow("dockett") << QList<int> { 0, 0, 1, 1, 0x31 } << 4
                             << "Dockett: Card 1 Output(s) 1 Card 2 Output(s) 1 ,2";
    QTest::newRow("radio") << QList<int> { 0, 0, 1, 3, 3 } << 4 << "Long Range Radio: Silent  Trouble ";
    // For X-10 the fourth byte is the device and the fifth the partition, neither of them read as
    // bits.
    QTest::newRow("x-10") << QList<int> { 0, 0, 2, 7, 3 } << 4 << "X-10: Partition 3 Device 7";
    // For a bus device the fourth byte is the page and the last one the outputs as bits: 0x81 has
    // the lowest and highest bit set, so outputs 1 and 8.
    QTest::newRow("pages") << QList<int> { 1, 2, 3, 2, 0x81 } << 4 << device + " Page 2 Output(s)  1 8";
    // On a module with capability 32 the fourth byte is a head number. Output heads are stored
    // with 100 added, so 105 prints as #5, while 7 in the next row is smoke head #7.
    QTest::newRow("analog output head")
        << QList<int> { 1, 2, 3, 105, 0 } << 32 << device + " Analog output head #5";
    QTest::newRow("analog smoke head")
        << QList<int> { 1, 2, 3, 7, 0 } << 32 << device + " Analog Smoke head #7";
    // All zeros is not "None", which needs the 1 in the fourth byte. It is read as bus device 0 on
    // page 0, which no module matches.
    QTest::newRow("all zero") << QList<int> { 0, 0, 0, 0, 0 } << 4
                              << "Bus Device: ID not found in Bus Device list (00000000) Page 0 Output(s) ";
    // A fourth byte of 4 is none of the three kinds known after 0, 0, 1, so the first three bytes
    // are taken as device ID 1 and the 4 as its page.
    QTest::newRow("card fourth byte 4") << QList<int> { 0, 0, 1, 4,
        0 } << 4 << "Bus Device: ID not found in Bus Device list (00000001) Page 4 Output(s) ";
}

void tst_ReportBuilders::outputLocation()
{
    QFETCH(QList<int>, bytes);
    QFETCH(int, capability1);
    QFETCH(QString, tail);
    // The module rows written here stay behind without m_dirty being set; accessoriesAndBuddy,
    // which runs next, clears the same table before it uses it.
    m_db->clear(QStringLiteral("tblAccessoryModules"));
    m_db->insert(QStringLiteral("tblAccessoryModules"),
        { "FamilyType", "UnitNumber", "BusNumber", "DeviceID", "CapabilityByte1", "CapabilityByte2",
            "CapabilityByte3", "CapabilityByte4", "NumberInputs" },
        { 2, 1, 0, "010203", capability1, 0, 0, 0, 8 });
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    const int b[5] = { bytes.at(0), bytes.at(1), bytes.at(2), bytes.at(3), bytes.at(4) };
    // arg() is called just for texts that contain %1, as Qt warns when there is no place to fill.
    const QString expected = tail.contains(QLatin1String("%1"))
        ? tail.arg(BusDeviceData::getDeviceName(capability1, 0, 0, 0, 8))
        : tail;
    QCOMPARE(OutputReports::outputLocationText(context, b), expected);
    // Read after outputLocationText, because the flag tells about the device that was looked up
    // last: true when the module was matched and its capability is 32.
    QCOMPARE(context.analogDeviceFlag(), capability1 == 32 && bytes.at(0) == 1);
}

void tst_ReportBuilders::accessoriesAndBuddy()
{
    m_dirty = true;
    m_db->clear(QStringLiteral("tblAccessoryModules"));
    // Without any module texts the UserText field has to be empty, while the module itself is
    // still listed.
    m_db->clear(QStringLiteral("tblBusModuleText"));
    m_db->clear(QStringLiteral("tblBuddy"));
    m_db->insert(QStringLiteral("tblAccessoryModules"),
        { "FamilyType", "UnitNumber", "BusNumber", "DeviceID", "CapabilityByte1", "NumberInputs",
            "Partition" },
        { 2, 3, 1, "FFFFFE", 4, 8, 2 });
    // Two cards with different Dockett types: 5 has a name, "4 Zone Smoke Loop", while 11 has none
    // and must leave the Type field empty.
    m_db->insert(
        QStringLiteral("tblAccessoryModules"), { "FamilyType", "UnitNumber", "DockettType" }, { 1, 1, 11 });
    m_db->insert(
        QStringLiteral("tblAccessoryModules"), { "FamilyType", "UnitNumber", "DockettType" }, { 1, 2, 5 });
    // Sensors 2 and 5: the number decides the place, so 2 fills the second place and leaves the
    // first empty, and 5 is beyond the four places and must not appear.
    m_db->insert(
        QStringLiteral("tblBuddy"), { "SensorNumber", "PartitionNumber", "SensorId" }, { 2, 1, "ABCDEF" });
    m_db->insert(
        QStringLiteral("tblBuddy"), { "SensorNumber", "PartitionNumber", "SensorId" }, { 5, 1, "123456" });
    // The transmit device is given the ID of the bus module inserted above, so that the report can
    // find its name.
    m_db->exec(
        QStringLiteral("UPDATE \"tblSystem\" SET \"BuddyTransmitId\" = '000100', \"BusTransmitDeviceId\" = "
                       "'FFFFFE' WHERE \"AccountId\" = ?"));

    const BuiltReport modules = form()->buildReport(PrintForm::AccessoryModules);
    QCOMPARE(modules.table.rowCount(), 3);
    // FFFFFE in hexadecimal is 16777214. The bus module comes before the two cards, which follow
    // by unit number.
    QCOMPARE(modules.table.displayText(0, QStringLiteral("DeviceID")), QStringLiteral("16777214"));
    QCOMPARE(modules.table.displayText(0, QStringLiteral("BusId")), QStringLiteral("1"));
    QCOMPARE(modules.table.displayText(0, QStringLiteral("UserText")), QString()); // no text row
    QCOMPARE(modules.table.displayText(1, QStringLiteral("DeviceID")), QStringLiteral("Dockett"));
    QCOMPARE(modules.table.displayText(1, QStringLiteral("Type")), QString());
    QCOMPARE(modules.table.displayText(2, QStringLiteral("Type")), QStringLiteral("4 Zone Smoke Loop"));

    const BuiltReport buddy = form()->buildReport(PrintForm::Buddy);
    QCOMPARE(buddy.table.rowCount(), 1);
    QCOMPARE(buddy.table.displayText(0, QStringLiteral("SensorId2")), QStringLiteral("ABCDEF"));
    QCOMPARE(buddy.table.displayText(0, QStringLiteral("SensorId1")), QString());
    // Also converted from hexadecimal and filled to eight digits: 000100 is 256.
    QCOMPARE(buddy.table.displayText(0, QStringLiteral("TransmitId")), QStringLiteral("00000256"));
    QCOMPARE(buddy.table.displayText(0, QStringLiteral("BusTXDevice")),
        QStringLiteral("16777214  ") + BusDeviceData::getDeviceName(4, 0, 0, 0, 8));
    for (int k = 1; k <= 4; ++k)
        QVERIFY(buddy.table.displayText(0, QStringLiteral("SensorNumber%1").arg(k)) != QStringLiteral("5"));
}

void tst_ReportBuilders::actionsWithoutSchedules()
{
    m_dirty = true;
    QStringList flags;
    // Builds one assignment for each of the 32 schedule columns, so that no action is tied to any
    // schedule.
    for (int n = 1; n <= 32; ++n)
        flags << QStringLiteral("\"Schedule%1\" = 0").arg(n);
    m_db->exec(QStringLiteral("UPDATE \"tblAction\" SET %1 WHERE \"AccountId\" = ?").arg(flags.join(", ")));
    BuiltReport report = form()->buildReport(PrintForm::Action);
    // The report does not come out empty then: it has a single row that says so in the Schedules
    // field.
    QCOMPARE(report.table.rowCount(), 1);
    QCOMPARE(report.table.displayText(0, QStringLiteral("Schedules")),
        QStringLiteral("No Actions are scheduled for this account"));

    // An access code's action: its partition, or "Not Prog." without the code.
    m_db->clear(QStringLiteral("tblAction"));
    m_db->clear(QStringLiteral("tblAccess"));
    // Partition 0 of an access code prints as "Global".
    m_db->insert(QStringLiteral("tblAccess"), { "Id", "PartitionNumber", "CodeDigits" }, { 7, 0, "1234" });
    // Object type 1 is an access code. Its partition comes from the code's own row, so code 7
    // shows "Global" although the action says 1, and code 9, which has no row, shows "Not Prog.".
    m_db->insert(QStringLiteral("tblAction"),
        { "PartitionNumber", "ObjectType", "ObjectNumber", "Schedule1", "Schedule5", "Schedule12" },
        { 1, 1, 7, -1, -1, -1 });
    m_db->insert(QStringLiteral("tblAction"),
        { "PartitionNumber", "ObjectType", "ObjectNumber", "Schedule2" }, { 1, 1, 9, -1 });
    // Object type 2 is a menu output, and here the action's own partition number is what is
    // printed.
    m_db->insert(QStringLiteral("tblAction"),
        { "PartitionNumber", "ObjectType", "ObjectNumber", "Schedule3" }, { 2, 2, 4, -1 });
    // The form has already built this report once. Dropping it makes form() open a new data source
    // too, so the rows inserted above are read.
    m_print.form.reset();
    report = form()->buildReport(PrintForm::Action);
    QCOMPARE(report.table.rowCount(), 3);
    QCOMPARE(report.table.displayText(0, QStringLiteral("Type")), QStringLiteral("Accesscode 7"));
    QCOMPARE(report.table.displayText(0, QStringLiteral("Partition")), QStringLiteral("Global"));
    // The numbers come from the column names whose flag is set: Schedule1, Schedule5 and
    // Schedule12.
    QCOMPARE(report.table.displayText(0, QStringLiteral("Schedules")), QStringLiteral("1, 5, 12"));
    QCOMPARE(report.table.displayText(1, QStringLiteral("Partition")), QStringLiteral("Not Prog."));
    QCOMPARE(report.table.displayText(2, QStringLiteral("Type")), QStringLiteral("Menu Output 4"));
    QCOMPARE(report.table.displayText(2, QStringLiteral("Partition")), QStringLiteral("2"));
}

void tst_ReportBuilders::customerAndPartitionTexts()
{
    m_dirty = true;
    // 99 is no known panel type. The type field is then empty, but the revision says "Unknown".
    m_db->exec(QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelType\" = 99 WHERE \"AccountId\" = ?"));
    m_db->exec(
        QStringLiteral("UPDATE \"tblPartition\" SET \"PartitionText\" = NULL, \"StaticText\" = NULL, "
                       "\"LTime\" = NULL, \"FireZoneTamperIsAlarm\" = 0, \"AuxMedPanicAssignIsAux\" = 1, "
                       "\"KeyfobDisarmKeyAssign\" = 17, \"KeyfobArmKeyAssign\" = 4 WHERE \"AccountId\" = ?"));
    const BuiltReport customer = form()->buildReport(PrintForm::CustomerData);
    QCOMPARE(customer.table.rowCount(), 1);
    QCOMPARE(customer.table.displayText(0, QStringLiteral("AccountNumber")), ReportAccount);
    QCOMPARE(customer.table.displayText(0, QStringLiteral("PanelType")), QString());
    QCOMPARE(customer.table.displayText(0, QStringLiteral("PanelRevision")), QStringLiteral("Unknown"));

    const BuiltReport partitions = form()->buildReport(PrintForm::Partition);
    // The update changed both partitions in the same way, so the texts are read from the first row
    // alone.
    QCOMPARE(partitions.table.rowCount(), 2);
    const auto text
        = [&](const char *field) { return partitions.table.displayText(0, QString::fromLatin1(field)); };
    QCOMPARE(text("PartitionText"), QStringLiteral("No Partition Idle text"));
    QCOMPARE(text("StaticText"), QStringLiteral("No Partition Static text"));
    QCOMPARE(text("LTime"), QStringLiteral("Not Set"));
    QCOMPARE(text("FireZoneTamperIsAlarm"), QStringLiteral("Fire trouble"));
    QCOMPARE(text("AuxMedPanicAssignIsAux"), QStringLiteral("Auxiliary"));
    QCOMPARE(text("KeyfobDisarmKeyAssign"), QString());
    QCOMPARE(text("KeyfobArmKeyAssign"), QStringLiteral("Arm to level 1"));
    // Stored partition 0 prints as 1.
    QCOMPARE(text("PartitionNumber"), QStringLiteral("1"));
}

void tst_ReportBuilders::phonesThenPagersAndMenuOutputs()
{
    m_dirty = true;
    m_db->clear(QStringLiteral("tblPhone"));
    const QStringList columns { "Type", "ID", "Enabled", "Digits", "NumberOfAttempts", "Format",
        "CharacterFormat", "SystemReports2Pager", "Partition1Reports2Pager", "Partition3Reports2Pager" };
    // Inserted in the reverse of the expected order: the report has to sort by type and then by
    // ID, so the last phone inserted becomes the first row.
    m_db->insert(QStringLiteral("tblPhone"), columns, { 2, 1, -1, "5551", 3, 0, 1, -1, -1, -1 });
    m_db->insert(QStringLiteral("tblPhone"), columns, { 1, 1, 0, "5552", 3, 1, 0, 0, 0, 0 });
    m_db->insert(QStringLiteral("tblPhone"), columns, { 0, 2, -1, "5553", 3, 3, 0, 0, 0, 0 });
    m_db->insert(QStringLiteral("tblPhone"), columns, { 0, 1, -1, "5554", 3, 0, 0, 0, 0, 0 });
    const BuiltReport phones = form()->buildReport(PrintForm::Phones);
    QStringList types;
    for (int row = 0; row < phones.table.rowCount(); ++row)
        types.append(phones.table.displayText(row, QStringLiteral("Type")));
    QCOMPARE(types, QStringList({ "Reporting", "Reporting", "Downloading", "Pager" }));
    // Row 0 is reporting phone 1 with format 0, and row 1 is phone 2 with format 3, which has no
    // text. This also proves the order by ID, since both types read "Reporting".
    QCOMPARE(phones.table.displayText(0, QStringLiteral("Format")), QStringLiteral("Contact ID"));
    QCOMPARE(phones.table.displayText(1, QStringLiteral("Format")), QString());
    // The pager's format is 0 as well, but the code is read by phone type: "Contact ID" for a
    // reporting phone, a TAP text for a pager.
    QCOMPARE(phones.table.displayText(3, QStringLiteral("Format")), QStringLiteral("TAP at 300pbs (FSK)"));
    QCOMPARE(phones.table.displayText(3, QStringLiteral("CharacterFormat")), QStringLiteral("7, E, 1"));
    // Put together from the pager flags that are set: system, partition 1 and partition 3. For
    // other types the field stays empty.
    QCOMPARE(phones.table.displayText(3, QStringLiteral("PagerReporting")), QStringLiteral("System 1 3"));
    QCOMPARE(phones.table.displayText(0, QStringLiteral("PagerReporting")), QString());

    m_db->clear(QStringLiteral("tblMenuOutputControl"));
    m_db->insert(
        QStringLiteral("tblMenuOutputControl"), { "PartitionNumber", "OutputNumber", "Type" }, { 1, 3, 0 });
    m_db->insert(
        QStringLiteral("tblMenuOutputControl"), { "PartitionNumber", "OutputNumber", "Type" }, { 1, 1, 3 });
    // The form was opened for the phones report, before these outputs were written, so it is made
    // again.
    m_print.form.reset();
    const BuiltReport menu = form()->buildReport(PrintForm::MenuOutputs);
    QCOMPARE(menu.table.rowCount(), 2);
    // Output 1 was inserted second but comes first, so the rows are sorted by output number. Type
    // 3 reads "Both" and type 0 "Neither".
    QCOMPARE(menu.table.displayText(0, QStringLiteral("Type")), QStringLiteral("Both"));
    QCOMPARE(menu.table.displayText(1, QStringLiteral("Type")), QStringLiteral("Neither"));
    QCOMPARE(menu.table.displayText(1, QStringLiteral("Text")), QString());
}

void tst_ReportBuilders::vocabularyFailureShowsError75_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("messages");
    // One message although the report has many rows: the access codes and zones reports load the
    // vocabulary once for the whole report.
    QTest::newRow("access codes") << int(PrintForm::AccessCodes) << "UserText" << 1;
    QTest::newRow("zones") << int(PrintForm::Zones) << "SensorText" << 1;
    // The partition report loads a vocabulary for each text it decodes: two
    // partitions with both texts.
    QTest::newRow("partitions") << int(PrintForm::Partition) << "StaticText" << 4;
}

void tst_ReportBuilders::vocabularyFailureShowsError75()
{
    QFETCH(int, box);
    QFETCH(QString, field);
    QFETCH(int, messages);
    m_dirty = true;
    // With the table gone, loading the vocabulary fails. This differs from the next test, where
    // the table is there but has no rows.
    m_db->connection().exec(QStringLiteral("DROP TABLE \"tblText\""));
    const BuiltReport report = form()->buildReport(PrintForm::Box(box));
    // The list holds the same message as many times as loads are expected. Comparing whole lists
    // checks both the wording and the number.
    QCOMPARE(m_boxes->texts(),
        QStringList(messages, QStringLiteral("Error # 75:  Error creating User Text lookup table.")));
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Exclamation);
    // The failure does not stop the report: its rows are built, and just the texts are affected.
    QVERIFY(report.table.rowCount() > 0);
    // Without a vocabulary the whole text is one "%UNDEFINED%".
    QCOMPARE(report.table.displayText(0, field), QStringLiteral("%UNDEFINED%"));
    m_boxes->clear();
}

void tst_ReportBuilders::emptyVocabularyPrintsUndefinedWords_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored"); // "column=descriptor list" pairs written to every row
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("words");
    // FRONT, DOOR and NAME of the fixture's vocabulary: words it would know.
    QTest::newRow("access codes") << int(PrintForm::AccessCodes) << "tblAccess"
                                  << "UserText=0A0B14"
                                  << "UserText" << 3;
    // Zone texts use four digits for each word, so 0A00 and 0B00 are two words and not four.
    QTest::newRow("zones") << int(PrintForm::Zones) << "tblSensor"
                           << "SensorText=0A000B00"
                           << "SensorText" << 2;
    QTest::newRow("menu outputs") << int(PrintForm::MenuOutputs) << "tblMenuOutputControl"
                                  << "OutputText=0A000B001400"
                                  << "Text" << 3;
    // Both partition texts are written in both rows, one in the short form and one in the long.
    // StaticText has two words of two digits each, PartitionText three of four.
    QTest::newRow("partitions: keypad idle text") << int(PrintForm::Partition) << "tblPartition"
                                                  << "StaticText=0A0B PartitionText=0A000B000100"
                                                  << "StaticText" << 2;
    QTest::newRow("partitions: audio text") << int(PrintForm::Partition) << "tblPartition"
                                            << "StaticText=0A0B PartitionText=0A000B000100"
                                            << "PartitionText" << 3;
}

// A new database's empty vocabulary is a vocabulary: nothing is said, and
// every stored word prints as "%UNDEFINED%".
void tst_ReportBuilders::emptyVocabularyPrintsUndefinedWords()
{
    QFETCH(int, box);
    QFETCH(QString, table);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(int, words);
    m_dirty = true;
    // Splits the pairs at the spaces and each pair at "=", so neither sign may occur in a column
    // name or a value.
    for (const QString &pair : stored.split(u' ')) {
        const QStringList assignment = pair.split(u'=');
        // Not m_db->exec(), which would put the account number first: here the stored text fills
        // the first mark and the account the second.
        m_db->connection().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"AccountId\" = ?")
                                    .arg(TableCatalog::quoted(table), TableCatalog::quoted(assignment.at(0))),
            { assignment.at(1), m_db->accountId });
    }
    // Done before the form is opened, so that the report loads the empty vocabulary.
    PanelVocabulary::clear(m_db->connection());
    const BuiltReport report = form()->buildReport(PrintForm::Box(box));
    QCOMPARE(m_boxes->texts(), QStringList());
    QVERIFY(report.table.rowCount() > 0);
    for (int row = 0; row < report.table.rowCount(); ++row)
        QCOMPARE(report.table.displayText(row, field), QStringLiteral("%UNDEFINED%").repeated(words));
}

void tst_ReportBuilders::pdfOfAReport()
{
    QTemporaryDir dir;
    const BuiltReport report = form()->buildReport(PrintForm::System);
    const ReportPages pages = ReportPages::paginate(report.layout, report.table);
    QVERIFY(pages.pageCount() >= 3); // a hundred and twenty menu items
    const QString path = dir.filePath(QStringLiteral("system.pdf"));
    // writePdf returns an error text, so an empty string means that the file was written.
    QCOMPARE(ReportOutput::writePdf(pages, path, report.layout.caption), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    // A PDF file keeps its number of pages in a /Count entry, so the file can be compared with the
    // computed pages without a PDF reader.
    QVERIFY(pdf.contains("/Count " + QByteArray::number(pages.pageCount())));
}

// Gives the tests their main function. The include below brings in the code generated for the
// class, which is declared in this source file.
QTEST_MAIN(tst_ReportBuilders)
#include "tst_ReportBuilders.moc"
