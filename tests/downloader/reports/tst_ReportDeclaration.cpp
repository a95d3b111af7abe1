/*
 * Builds small report declarations against a real test database and checks the table and the
 * layout that come back. Before each test, init() makes a new account database and seeds two
 * holidays and one LED; the expected row counts and values rest on those three rows. A test fills
 * a ReportDeclaration and hands it to build(), which opens a data source, runs the declaration and
 * returns table and layout together. The data-driven tests take their cases from the _data
 * function of the same name.
 */
#include "ReportsTestSupport.h"
#include "downloader/reports/ReportDeclaration.h"
#include "platform/db/RecordSet.h"

#include <QtTest>
#include <stdexcept>

// The one builder of declared reports, on a real account: rows from each
// data group in turn, refused rows, the rows of an empty report, and the two
// designs' cells.
class tst_ReportDeclaration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void rowsFromEachGroupInTurn();
    void refusedAndEmpty_data();
    void refusedAndEmpty();
    void sideBySide_data();
    void sideBySide();
    void placed();
    void fieldOrder_data();
    void fieldOrder();

private:
    BuiltReport build(const ReportDeclaration &report);

    // Replaced by init() before each test, so a test may clear or change tables without putting
    // them back.
    std::unique_ptr<ReportAccountDatabase> m_db;
};

namespace
{

// Plain functions with this signature name a row group in a declaration: the report calls them
// with its data source to get the group's records.
RecordSet *holidays(KorvelDataSource &ds)
{
    return ds.Holiday();
}

RecordSet *leds(KorvelDataSource &ds)
{
    return ds.LED();
}

// The first source serves the first row group and the orFrom() source the second. With holidays
// followed by LEDs, the field reads HolidayNumber 1 and 2, then LEDindex 7. With holidays alone
// the second source has no group to serve.
ReportColumn numberColumn()
{
    return ReportColumn::integer(QStringLiteral("Number"), ColumnValue::stored("HolidayNumber"))
        .orFrom(ColumnValue::stored("LEDindex"));
}

} // namespace

void tst_ReportDeclaration::initTestCase()
{
    // Qt Test runs this once, ahead of init(), so the requirement is dealt with before a database
    // is made.
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_ReportDeclaration::init()
{
    m_db = std::make_unique<ReportAccountDatabase>();
    // Both tables are emptied first, so the rows inserted below are the whole content and the
    // counts in the tests are exact.
    m_db->clear(QStringLiteral("tblHoliday"));
    m_db->clear(QStringLiteral("tblLED"));
    // The values in the two inserts below follow this column order.
    const QStringList columns { "PartitionNumber", "ListNumber", "HolidayNumber", "Month", "Day", "Notes" };
    m_db->insert(QStringLiteral("tblHoliday"), columns, { 0, 0, 1, 1, 1, "New year" });
    // The Notes of this holiday are Null, which lets a test tell a Null that was carried over from
    // a text that was lost.
    m_db->insert(QStringLiteral("tblHoliday"), columns, { 0, 0, 2, 12, 25, QVariant() });
    // Index 7 differs from both holiday numbers, so a Number of 7 can have come from the LED row
    // alone.
    m_db->insert(QStringLiteral("tblLED"), { "LEDindex", "LEDModuleID", "LEDNumber", "LEDFunction" },
        { 7, "000100", 1, 0 });
}

BuiltReport tst_ReportDeclaration::build(const ReportDeclaration &report)
{
    // The data source and the context live just for this call. Callers read the table and the
    // layout after both are gone, so a built report must not refer back to them.
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    return report.build(context);
}

// Two groups share one set of columns. The test follows each field through both groups: Number
// changes its stored source, Kind changes its fixed text, and Notes has a source for the first
// group alone.
void tst_ReportDeclaration::rowsFromEachGroupInTurn()
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Mixed");
    report.columns = {
        numberColumn(),
        ReportColumn::text(QStringLiteral("Kind"), 10, ColumnValue::fixed(QStringLiteral("holiday")))
            .orFrom(ColumnValue::fixed(QStringLiteral("led"))),
        // The LEDs give no value here: their cells stay Null.
        ReportColumn::text(
            QStringLiteral("Notes"), 20, ColumnValue::stored("Notes"), ReportTable::Nullable::Yes),
    };
    // The order here sets the row order and pairs each group with its column source. Swapping the
    // two groups would read HolidayNumber from LED records.
    report.rows = { { holidays }, { leds } };
    const BuiltReport built = build(report);
    const ReportTable &t = built.table;
    QCOMPARE(t.fieldCount(), 3);
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(t.value(0, QStringLiteral("Number")).toInt(), 1);
    QCOMPARE(t.value(0, QStringLiteral("Notes")).toString(), QStringLiteral("New year"));
    QCOMPARE(t.value(1, QStringLiteral("Number")).toInt(), 2);
    QVERIFY(t.value(1, QStringLiteral("Notes")).isNull());
    // Row 2 is the first row of the second group, since the two holidays took rows 0 and 1.
    QCOMPARE(t.value(2, QStringLiteral("Number")).toInt(), 7);
    QCOMPARE(t.value(2, QStringLiteral("Kind")).toString(), QStringLiteral("led"));
    QVERIFY(t.value(2, QStringLiteral("Notes")).isNull());
    // The builder adds the account to the declared caption "Mixed".
    QCOMPARE(built.layout.caption, QStringLiteral("Mixed For Account #") + ReportAccount);
}

void tst_ReportDeclaration::refusedAndEmpty_data()
{
    QTest::addColumn<bool>("clearHolidays");
    QTest::addColumn<int>("refused"); // a holiday number the rows refuse; 0 none
    QTest::addColumn<QList<int>>("numbers"); // -1 the empty report's own row
    // No seeded holiday has number 0, so a refused value of 0 lets both rows through.
    QTest::newRow("all accepted") << false << 0 << QList<int> { 1, 2 };
    QTest::newRow("one refused") << false << 2 << QList<int> { 1 };
    QTest::newRow("group empty") << true << 0 << QList<int> { -1 };
}

void tst_ReportDeclaration::refusedAndEmpty()
{
    QFETCH(bool, clearHolidays);
    QFETCH(int, refused);
    QFETCH(QList<int>, numbers);
    if (clearHolidays)
        m_db->clear(QStringLiteral("tblHoliday"));

    // A preparation that never ran, or that got a null group, leaves -1 in seenBefore. That
    // differs from 0, which means a real group without records.
    int before = 0;
    int seenBefore = -1;
    ReportDeclaration report;
    report.columns = { numberColumn() };
    // A group entry holds the record source, a preparation and a row filter, in that order. The
    // preparation writes to local variables by reference, which works because the report is built
    // before this function returns.
    report.rows = { { holidays,
        [&](RecordSet *group, ReportContext &) {
            ++before;
            seenBefore = group ? group->recordCount() : -1;
        },
        [refused](const RecordSet &row, ReportContext &) {
            // True keeps the row. With refused = 2, holiday 1 passes and holiday 2 is dropped.
            return row.value(QStringLiteral("HolidayNumber")).toInt() != refused;
        } } };
    // Takes effect when the groups give no row. setValue() names no row, so addRow() has to come
    // first to make the one it fills.
    report.whenEmpty = [](ReportTable &table) {
        table.addRow();
        table.setValue(QStringLiteral("Number"), -1);
    };
    const ReportTable t = build(report).table;
    // The group's preparation runs once, empty group or not.
    QCOMPARE(before, 1);
    // The preparation sees the group before the filter does: the count is 2 even in the case where
    // one of the two holidays is refused.
    QCOMPARE(seenBefore, clearHolidays ? 0 : 2);
    QList<int> actual;
    for (int row = 0; row < t.rowCount(); ++row)
        actual.append(t.value(row, QStringLiteral("Number")).toInt());
    QCOMPARE(actual, numbers);
}

// The two cases differ in the gap and in whether the declaration sets its own place, height and
// alignment for headings. The second case shows that the settings override the defaults, the first
// what the defaults are.
void tst_ReportDeclaration::sideBySide_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("centredHeadings");
    QTest::newRow("table, headings as their columns") << 60 << false;
    QTest::newRow("grid, centred headings") << 40 << true;
}

// Checks the design that sets columns next to each other. Widths 500 and 800 with a gap of 60 put
// the second column at 560, and with a gap of 40 at 540. Notes stands between them in the
// declaration but is not printed, so it takes up no width.
void tst_ReportDeclaration::sideBySide()
{
    QFETCH(int, gap);
    QFETCH(bool, centredHeadings);
    ReportDeclaration report;
    report.columns = {
        numberColumn().printed(QStringLiteral("No."), 500, Qt::AlignHCenter),
        // Not printed as a column: placed below by the design.
        ReportColumn::text(
            QStringLiteral("Notes"), 20, ColumnValue::stored("Notes"), ReportTable::Nullable::Yes),
        ReportColumn::integer(QStringLiteral("Month"), ColumnValue::stored("Month"))
            .printed(QStringLiteral("Month"), 800)
            .growing()
            .inFrame(),
    };
    report.rows = { { holidays } };
    report.sideBySide.gap = gap;
    report.sideBySide.ruleTop = 600;
    // Left unset, the headings keep top 0 and height 285 and take the alignment of their column.
    if (centredHeadings) {
        report.sideBySide.headingTop = 285;
        report.sideBySide.headingHeight = 570;
        report.sideBySide.headingAlignment = Qt::AlignHCenter;
    }
    // The design's own header cell comes after the column headings and before the rule, hence
    // index 2 below.
    report.pageHeader = { ReportCell::label(QStringLiteral("Over both"), 0, 0, 1300) };
    // Detail cells given here follow the column cells. This is how the unprinted Notes field still
    // reaches the page, on a second line at top 300.
    report.detailAfter = { ReportCell::field(QStringLiteral("Notes"), 0, 300, 1300) };
    const ReportLayout l = build(report).layout;

    QCOMPARE(l.pageHeader.size(), 4); // two headings, the design's own, the rule
    const ReportCell &first = l.pageHeader.at(0);
    const ReportCell &second = l.pageHeader.at(1);
    QCOMPARE(first.text, QStringLiteral("No."));
    QCOMPARE(second.text, QStringLiteral("Month"));
    QCOMPARE(first.left, 0);
    QCOMPARE(second.left, 500 + gap);
    QCOMPARE(second.top, centredHeadings ? 285 : 0);
    QCOMPARE(second.height, centredHeadings ? 570 : 285);
    QCOMPARE(second.alignment, centredHeadings ? Qt::AlignHCenter : Qt::AlignLeft);
    // The Number column was not declared as growing, yet its heading grows: headings do not copy
    // that flag from the column.
    QVERIFY(first.bold && first.grows && !first.framed);
    QCOMPARE(l.pageHeader.at(2).text, QStringLiteral("Over both"));
    const ReportCell &rule = l.pageHeader.at(3);
    QCOMPARE(rule.kind, ReportCell::Kind::Rule);
    QCOMPARE(rule.top, 600);
    // The rule spans both widths and one gap per column, the last one included: 500 + 800 + 2 x 60
    // = 1420, or 1380 with a gap of 40.
    QCOMPARE(rule.width, 500 + 800 + 2 * gap);

    QCOMPARE(l.detail.size(), 3);
    // A detail cell carries the field name to look up in the table, while the heading carries the
    // printed caption "No.".
    QCOMPARE(l.detail.at(0).text, QStringLiteral("Number"));
    QCOMPARE(l.detail.at(0).alignment, Qt::AlignHCenter);
    QCOMPARE(l.detail.at(1).text, QStringLiteral("Month"));
    QCOMPARE(l.detail.at(1).left, 500 + gap);
    QVERIFY(l.detail.at(1).grows && l.detail.at(1).framed);
    QCOMPARE(l.detail.at(2).text, QStringLiteral("Notes"));
    QCOMPARE(l.detail.at(2).top, 300);
}

// Checks the design in which a column states its own position. Nothing is computed from
// neighbouring widths, and a column without at() becomes a table field but gets no cell.
void tst_ReportDeclaration::placed()
{
    ReportDeclaration report;
    report.design = ReportDeclaration::Design::Placed;
    report.title = QStringLiteral("Placed");
    report.titleLeft = 3000;
    report.columns = {
        numberColumn().at(288, 420),
        ReportColumn::text(
            QStringLiteral("Notes"), 20, ColumnValue::stored("Notes"), ReportTable::Nullable::Yes),
        ReportColumn::yesNo(QStringLiteral("Flag"), ColumnValue::fixed(true))
            .at(900, 300, 288)
            .compactYesNo(),
    };
    report.rows = { { holidays } };
    // This design makes no headings from the columns, so the page header holds just this label.
    report.pageHeader = { ReportCell::label(QStringLiteral("Number"), 0, 0, 864) };
    report.reportFooter = { ReportCell::label(QStringLiteral("End"), 0, 0, 900) };
    report.detailRuleBelow = true;
    const BuiltReport built = build(report);
    const ReportLayout &l = built.layout;
    QCOMPARE(l.title, QStringLiteral("Placed"));
    QCOMPARE(l.titleLeft, 3000);
    QCOMPARE(l.pageHeader.size(), 1);
    QCOMPARE(l.pageHeader.at(0).text, QStringLiteral("Number"));
    QCOMPARE(l.detail.size(), 2); // the unplaced Notes is a table field only
    QCOMPARE(l.detail.at(0).left, 288);
    QCOMPARE(l.detail.at(0).width, 420);
    QCOMPARE(l.detail.at(1).text, QStringLiteral("Flag"));
    // The third argument of at() is the cell height; the first two are left and width, as the
    // Number cell shows.
    QCOMPARE(l.detail.at(1).height, 288);
    QVERIFY(l.detail.at(1).compact);
    QCOMPARE(l.reportFooter.size(), 1);
    // Asking for the rule below must leave the other two detail rules off.
    QVERIFY(l.detailRuleBelow && !l.detailRuleAbove && !l.detailVerticalRules);
    // The field index follows the column order, so Notes keeps index 1 although it has no cell.
    QCOMPARE(built.table.fieldIndex(QStringLiteral("Notes")), 1);
    QCOMPARE(built.table.rowCount(), 2);
}

void tst_ReportDeclaration::fieldOrder_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("fields"); // empty: the declaration is refused

    // An empty order means the order of the columns.
    QTest::newRow("as printed") << QStringList() << QStringList { "Number", "Kind", "Notes" };
    // The lower-case "notes" still finds its column, and the field keeps the column's own
    // spelling.
    QTest::newRow("own order") << QStringList { "notes", "Number", "Kind" }
                               << QStringList { "Notes", "Number", "Kind" };
    QTest::newRow("a column left out") << QStringList { "Number", "Kind" } << QStringList();
    QTest::newRow("a field without a column") << QStringList { "Number", "Kind", "Date" } << QStringList();
    // Three names for three columns, so comparing counts would not catch this case. The order must
    // name each column exactly once.
    QTest::newRow("a column twice") << QStringList { "Number", "Kind", "Kind" } << QStringList();
}

// The table declares its fields in the report's own order; the rows and the
// printed columns stay the columns'.
void tst_ReportDeclaration::fieldOrder()
{
    QFETCH(QStringList, order);
    QFETCH(QStringList, fields);

    ReportDeclaration report;
    report.columns = {
        numberColumn().printed(QStringLiteral("No"), 500),
        ReportColumn::text(QStringLiteral("Kind"), 10, ColumnValue::fixed(QStringLiteral("holiday")))
            .printed(QStringLiteral("Kind"), 900),
        ReportColumn::text(
            QStringLiteral("Notes"), 20, ColumnValue::stored("Notes"), ReportTable::Nullable::Yes)
            .printed(QStringLiteral("Notes"), 1200),
    };
    report.fieldOrder = order;
    report.rows = { { holidays } };
    if (fields.isEmpty()) {
        // The refusal surfaces from build(), not when the order is assigned.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, build(report));
        return;
    }
    const BuiltReport built = build(report);
    QStringList names;
    for (const ReportTable::Field &field : built.table.fields())
        names.append(field.name);
    QCOMPARE(names, fields);
    QCOMPARE(built.table.rowCount(), 2);
    // Values are looked up by name, so moving Notes to the front must not shift a value into
    // another field.
    QCOMPARE(built.table.value(0, QStringLiteral("Number")).toInt(), 1);
    QCOMPARE(built.table.value(0, QStringLiteral("Notes")).toString(), QStringLiteral("New year"));
    QStringList printed;
    for (const ReportCell &cell : built.layout.detail)
        printed.append(cell.text);
    // The parentheses keep the macro from splitting the list at its commas. The expected list is
    // the same for both accepted orders, since printing follows the columns.
    QCOMPARE(printed, (QStringList { "Number", "Kind", "Notes" }));
}

// The class is defined in this source file, so the generated meta-object code has to be included
// after it.
QTEST_MAIN(tst_ReportDeclaration)
#include "tst_ReportDeclaration.moc"
