/*
 * Checks the programmable groups page, whose 26 columns fall into three parts, General, Behavior A
 * and Behavior B, with their first columns given by partStarts(). One test covers locked cells and
 * the ranges of list values. The others make the window too narrow for all columns and check that
 * a click on a header sorts the rows yet leaves the operator in the same part, scrolled to its
 * first column.
 */
#include "ZoneHost.h"
#include "controls/pages/zones/KorvelProgGroup.h"
#include "support/KeyboardInput.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

class tst_KorvelProgGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void groupsAndBehaviours();
    void headerClickKeepsThePart();
    void clickedHeaderKeepsTheCurrentCellsPart_data();
    void clickedHeaderKeepsTheCurrentCellsPart();
};

void tst_KorvelProgGroup::groupsAndBehaviours()
{
    ZoneHost host;
    auto *page = qobject_cast<KorvelProgGroup *>(host.show(QStringLiteral("KorvelActiveX.KorvelProgGroup")));
    host.tab.show();
    RecordSetModel *m = page->model();
    QCOMPARE(m->columnCount(), 26);
    QCOMPARE(m->column(KorvelProgGroup::partStarts().at(1)).field, QStringLiteral("ASirenAlarmType"));
    QCOMPARE(m->column(KorvelProgGroup::partStarts().at(2)).field, QStringLiteral("BSirenAlarmType"));
    // "Group #" is locked.
    QVERIFY(!m->setData(m->index(0, 0), 9));
    // Columns are looked up by field name, so the test survives a change in the column order.
    const int bDelay = m->columnIndex("BDelay");
    QVERIFY(m->setData(m->index(0, bDelay), 3));
    // 5 is refused while 3 is still pending. The refusal must not disturb the earlier entry:
    // isValid() then commits 3, which the clone reads back.
    QVERIFY(!m->setData(m->index(0, bDelay), 5));
    QVERIFY(page->isValid());
    QCOMPARE(m->recordSet()->clone()->value("BDelay").toInt(), 3);
    QCOMPARE(m->index(0, bDelay).data().toString(), QStringLiteral("Twice Extended"));
    // The siren types offer 0 to 66.
    const int siren = m->columnIndex("ASirenAlarmType");
    // 67 entries, because both 0 and 66 count. 66 is the last value taken and 67 the first
    // refused.
    QCOMPARE(m->column(siren).items.size(), 67);
    QVERIFY(m->setData(m->index(0, siren), 66));
    QVERIFY(!m->setData(m->index(0, siren), 67));
}

void tst_KorvelProgGroup::headerClickKeepsThePart()
{
    ZoneHost host;
    auto *page = qobject_cast<KorvelProgGroup *>(host.show(QStringLiteral("KorvelActiveX.KorvelProgGroup")));
    // Narrow enough that the grid has to scroll; with all columns in view the leftmost one would
    // prove nothing.
    host.tab.resize(500, 300);
    host.tab.show();
    RecordSetGridView *grid = page->grid();
    const int bStart = KorvelProgGroup::partStarts().at(2);
    grid->setCurrentIndex(page->model()->index(0, bStart + 3));
    // Scrolls Behavior B away while the current cell stays in it, so the part has to be found from
    // the current cell and not from what is visible.
    grid->horizontalScrollBar()->setValue(0);
    // The signal is sent directly, as the header may be out of sight here and could not be
    // clicked.
    emit grid->headerClicked(bStart + 2);
    QCOMPARE(grid->columnAt(0), bStart);
}

void tst_KorvelProgGroup::clickedHeaderKeepsTheCurrentCellsPart_data()
{
    // Both offsets count from the part's first column. For "Behavior A", 1 and 2 mean the cell at
    // start + 1 and the header at start + 2.
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("current"); // columns after the part's first
    QTest::addColumn<int>("clicked");
    QTest::newRow("General") << 0 << 2 << 1;
    QTest::newRow("Behavior A") << 1 << 1 << 2;
    QTest::newRow("Behavior B") << 2 << 3 << 2;
    QTest::newRow("Behavior B, its own column") << 2 << 1 << 1;
}

// The operator stands in a part, clicks a header of it: the rows are sorted
// by its field, the grid still stands on the operator's cell, and the part
// shows from its first column.
void tst_KorvelProgGroup::clickedHeaderKeepsTheCurrentCellsPart()
{
    QFETCH(int, part);
    QFETCH(int, current);
    QFETCH(int, clicked);
    ZoneHost host;
    auto *page = qobject_cast<KorvelProgGroup *>(host.show(QStringLiteral("KorvelActiveX.KorvelProgGroup")));
    host.tab.resize(500, 300);
    host.tab.show();
    // The clicks below go to screen positions, which are settled only once the window is really
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&host.tab));
    RecordSetGridView *grid = page->grid();
    const int start = KorvelProgGroup::partStarts().at(part);
    const QModelIndex cell = page->model()->index(1, start + current);
    grid->scrollTo(cell);
    QVERIFY(KeyboardInput::clickAt(grid->viewport()->mapToGlobal(grid->visualRect(cell).center())));
    QCOMPARE(grid->currentIndex(), cell);

    QHeaderView *header = grid->horizontalHeader();
    const int section = start + clicked;
    // A negative position would mean that the section is scrolled off to the left and the click
    // would miss it.
    QVERIFY(header->sectionViewportPosition(section) >= 0);
    // The middle of the section, since a press near its edge would start a resize instead of a
    // sort.
    const QPoint onHeader(
        header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QVERIFY(KeyboardInput::clickAt(header->viewport()->mapToGlobal(onHeader)));
    QCOMPARE(
        page->model()->recordSet()->sort(), page->model()->column(section).field + QStringLiteral(" ASC"));
    // Only the column is compared, because the sort may have moved the record to another row.
    QCOMPARE(grid->currentIndex().column(), cell.column());
    QCOMPARE(grid->columnAt(0), start);
}

QTEST_MAIN(tst_KorvelProgGroup)
#include "tst_KorvelProgGroup.moc"
