/*
 * Checks a page with two grids, one for event reporting and one for alarm priorities, over a few
 * rows with known codes. MaskPage puts those rows into the data source first and then shows the
 * page, so the texts the tests expect follow from the numbers given there. The tests cover the
 * translation of type codes into texts, the sort behind the specific type header, and the commit
 * of pending edits in both grids by one isValid() call.
 */
#include "ZoneHost.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/zones/KorvelEventMask.h"

#include <QtTest>

namespace
{
using Row = ZoneHost::Row;

// The flags all start false, so a box ticked by a test can be told from the starting state.
Row mask(int partition, int general, int specific)
{
    return Row { { "PartitionNumber", partition }, { "GeneralType", general }, { "SpecificType", specific },
        { "Report2Phone1", false }, { "Report2Phone2", false }, { "Print", false },
        { "StoreInHistoryBuffer", false }, { "Report2Pager", false }, { "Report2Buddy", false },
        { "HighPriority", false } };
}

// These rows have no general type: the specific type alone decides the text.
Row priority(int partition, int specific)
{
    return Row { { "PartitionNumber", partition }, { "SpecificType", specific }, { "NotAbortable", false },
        { "ReportingDelay", 0 }, { "Priority", 0 } };
}

// The page pointer is set by show() and used together with the host, which therefore has to live
// as long as the test uses the page.
struct MaskPage {
    MaskPage()
    {
        host.replaceRows(
            host.source.EventReportingMask(), { mask(1, 10, 1), mask(1, 13, 6), mask(2, 1, 27) });
        host.replaceRows(
            host.source.EventAlarmPriorityMask(), { priority(1, 1), priority(1, 39), priority(2, 23) });
        page = qobject_cast<KorvelEventMask *>(host.show(QStringLiteral("KorvelActiveX.KorvelEventMask")));
        host.tab.show();
    }
    ZoneHost host;
    KorvelEventMask *page = nullptr;
};
} // namespace

class tst_KorvelEventMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void specificTypeTexts();
    void specificTypeHeaderSortsByPartition();
    void isValidCommitsBothGrids();
};

void tst_KorvelEventMask::specificTypeTexts()
{
    MaskPage p;
    PageRowModel *reporting = p.page->reportingModel();
    QCOMPARE(reporting->index(0, 1).data().toString(), QStringLiteral("Opening"));
    // The text depends on both codes: 10 with 1 is "Early", 13 with 6 is "Arming Level Change", 1
    // with 27 is "Smoke".
    QCOMPARE(reporting->index(0, 2).data().toString(), QStringLiteral("Early"));
    QCOMPARE(reporting->index(1, 2).data().toString(), QStringLiteral("Arming Level Change"));
    QCOMPARE(reporting->index(2, 2).data().toString(), QStringLiteral("Smoke"));
    PageRowModel *priorities = p.page->priorityModel();
    QCOMPARE(priorities->index(0, 1).data().toString(), QStringLiteral("Fire"));
    // 39 has no text in this grid. The cell says so instead of staying blank, and the row is still
    // shown.
    QCOMPARE(priorities->index(1, 1).data().toString(),
        QStringLiteral("Error - general/specific type not recognized by downloader."));
    QCOMPARE(priorities->index(2, 1).data().toString(), QStringLiteral("Holdup"));
    // Keys and texts are not edited; flags, lists and comments are.
    for (int column : { 0, 1, 2 })
        QVERIFY(!(reporting->index(0, column).flags() & Qt::ItemIsEditable));
    QVERIFY(!priorities->setData(priorities->index(0, 3), 7));
    QVERIFY(priorities->setData(priorities->index(0, 4), 11));
}

void tst_KorvelEventMask::specificTypeHeaderSortsByPartition()
{
    MaskPage p;
    for (RecordSetGridView *grid : { p.page->reportingGrid(), p.page->priorityGrid() }) {
        RecordSet *rows = grid->recordSetModel()->recordSet();
        // Starting from another sort makes the first click prove that it sets the partition field,
        // ascending; the second turns it round.
        rows->setSort(QStringLiteral("SpecificType ASC"));
        // The specific type is column 2 in the reporting grid but column 1 in the priority grid,
        // which has no general type column before it.
        grid->sortByHeader(grid == p.page->reportingGrid() ? 2 : 1);
        QCOMPARE(rows->sort(), QStringLiteral("PartitionNumber ASC"));
        grid->sortByHeader(grid == p.page->reportingGrid() ? 2 : 1);
        QCOMPARE(rows->sort(), QStringLiteral("PartitionNumber DESC"));
    }
}

void tst_KorvelEventMask::isValidCommitsBothGrids()
{
    MaskPage p;
    PageRowModel *reporting = p.page->reportingModel();
    PageRowModel *priorities = p.page->priorityModel();
    QVERIFY(reporting->setData(reporting->index(0, 3), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(priorities->setData(priorities->index(2, 5), QStringLiteral("night shift")));
    // Both edits must be pending at the same time, or the test would not show that one isValid()
    // call handles both grids.
    QVERIFY(reporting->hasPendingEdit() && priorities->hasPendingEdit());
    QVERIFY(p.page->isValid());
    QVERIFY(!reporting->hasPendingEdit() && !priorities->hasPendingEdit());
    // Read through clones, so moving to the first and last record is done on them and not on the
    // page's own record sets. First and last are rows 0 and 2, the ones edited above.
    const auto rows = p.host.source.EventReportingMask()->clone();
    rows->moveFirst();
    QVERIFY(rows->value("Report2Phone1").toBool());
    const auto alarms = p.host.source.EventAlarmPriorityMask()->clone();
    alarms->moveLast();
    QCOMPARE(alarms->value("Notes").toString(), QStringLiteral("night shift"));
}

QTEST_MAIN(tst_KorvelEventMask)
#include "tst_KorvelEventMask.moc"
