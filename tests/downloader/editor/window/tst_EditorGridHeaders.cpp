/*
 * Measures whether column captions are drawn whole: the style is asked where it puts a section's
 * label, and the wrapped caption is measured against that rectangle. One test walks pages of an
 * account editor that is opened once and shared through m_f. The others work on m_grid and
 * m_model, which init() builds anew for each data row. They fill the grid through showGrid(),
 * change widths from code or by a simulated drag, handle the pending events and only then read
 * sizes.
 */
#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>

namespace
{

QString captionOf(const QHeaderView *header, int section)
{
    return header->model()->headerData(section, Qt::Horizontal).toString();
}

// Where the style draws a section's caption, and what the caption needs
// there: wrapped at the label's width in the font the header draws it in
// (bold while the section is highlighted).
struct CaptionPlace {
    // Both rectangles use the section's own coordinates, with 0,0 at its top left corner.
    QRect label;
    QRect text;
    // A caption that just touches the label's edge still counts as inside.
    bool readable() const { return label.contains(text); }
    QString describe(const QString &caption) const
    {
        return QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
            .arg(caption)
            .arg(text.width())
            .arg(text.height())
            .arg(label.width())
            .arg(label.height());
    }
};

CaptionPlace captionPlace(const QHeaderView *header, int section)
{
    QStyleOptionHeader option;
    // initFrom() sets the rectangle to the whole header widget, so the section's own size has to
    // replace it afterwards. The section can sit at 0,0 because only its size matters here, not
    // where it is scrolled to.
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.rect = QRect(0, 0, header->sectionSize(section), header->height());
    CaptionPlace place;
    // The label is what the style leaves for the text, so its margins are already taken off.
    place.label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    QFont font = header->font();
    // Highlighting is a setting of the whole header, so bold is assumed for each section, whether
    // or not it is highlighted at the moment.
    if (header->highlightSections())
        font.setBold(true);
    // Wrapping breaks between words only, so a word wider than the label sticks out sideways. Too
    // many lines stick out above and below, since the text is centred: 30 pixels of text in a
    // label 20 high spill about 5 at each end. Either way readable() turns false.
    place.text = QFontMetrics(font).boundingRect(
        place.label, int(Qt::AlignCenter) | int(Qt::TextWordWrap), captionOf(header, section));
    return place;
}

// The number of lines a caption takes in its section.
int linesOf(const QHeaderView *header, int section)
{
    // Must be the same font as in captionPlace(), or the height and the line spacing do not belong
    // together.
    QFont font = header->font();
    if (header->highlightSections())
        font.setBold(true);
    const CaptionPlace place = captionPlace(header, section);
    // The height of the text need not be an exact multiple of the line spacing, so the quotient is
    // rounded: 29 pixels at a spacing of 15 give 1.93, hence 2 lines.
    return qRound(double(place.text.height()) / QFontMetrics(font).lineSpacing());
}

// Equal caption lists give equal columns, which lets a test set the same columns a second time and
// see whether the widths survive.
QList<GridColumn> textColumns(const QStringList &captions)
{
    QList<GridColumn> columns;
    for (const QString &caption : captions)
        columns << GridColumn::text(caption, caption);
    return columns;
}

} // namespace

// Every column header of the account editor's grids shows its caption
// whole: the header chooses first widths that fit the captions on at most
// two lines, wraps a caption whose column the page made narrower, keeps the
// operator's dragged widths, and the fixed columns' header is as tall as
// the scrolling one.
class tst_EditorGridHeaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() and cleanupTestCase() once around all tests, but init() and
    // cleanup() around each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void editorGridCaptionsReadable_data();
    void editorGridCaptionsReadable();
    void firstWidths_data();
    void firstWidths();
    void widthSetByThePage_data();
    void widthSetByThePage();
    void operatorWidthKept_data();
    void operatorWidthKept();
    void frozenHeaderAsTall();

private:
    void showGrid(const QStringList &captions);

    std::unique_ptr<EditorFixture> m_f;
    std::unique_ptr<RecordSetGridView> m_grid;
    // Not owned here: cleanup() frees the grid and only clears this pointer.
    RecordSetModel *m_model = nullptr;
};

void tst_EditorGridHeaders::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    // Every page must let the walk move on: values each page accepts as they are.
    m_f->settleBoundColumns();
    // Opened last, once the columns are settled; this one editor then serves all rows of
    // editorGridCaptionsReadable().
    QVERIFY(m_f->open());
}

void tst_EditorGridHeaders::cleanupTestCase()
{
    m_f.reset();
}

void tst_EditorGridHeaders::init()
{
    m_grid = std::make_unique<RecordSetGridView>();
    m_model = new RecordSetModel(m_grid.get());
    m_grid->setRecordSetModel(m_model);
}

void tst_EditorGridHeaders::cleanup()
{
    m_grid.reset();
    m_model = nullptr;
}

void tst_EditorGridHeaders::showGrid(const QStringList &captions)
{
    m_model->setColumns(textColumns(captions));
    m_grid->resize(900, 200);
    m_grid->show();
    // Sizes are read only after the window is exposed and its pending events are handled, because
    // Qt puts off part of a view's layout until then.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    QApplication::processEvents();
}

void tst_EditorGridHeaders::editorGridCaptionsReadable_data()
{
    QTest::addColumn<QString>("key");
    // How many grids must be visible on the page, not how many it owns.
    QTest::addColumn<int>("grids");
    QTest::newRow("zones") << "sensors" << 1;
    QTest::newRow("access codes") << "AccessCode" << 1;
    QTest::newRow("accessories") << "Accessories" << 3;
    QTest::newRow("event masks") << "EventMask" << 2;
    QTest::newRow("history") << "history" << 1;
    QTest::newRow("programmable groups") << "ProgGroups" << 1;
    QTest::newRow("authority levels") << "ProgAuthorityLevel" << 1;
    QTest::newRow("phones and pagers") << "phone" << 2;
    QTest::newRow("partition general") << "PartGeneralInfo" << 1;
    QTest::newRow("partition misc") << "PartitionMisc" << 1;
    QTest::newRow("outputs") << "ProgOutputs" << 1;
    QTest::newRow("fixed outputs") << "FixedOutputs" << 1;
    QTest::newRow("LEDs") << "LED" << 1;
    QTest::newRow("schedules and actions") << "schedules" << 2;
    QTest::newRow("holidays") << "Holiday" << 1;
}

void tst_EditorGridHeaders::editorGridCaptionsReadable()
{
    QFETCH(QString, key);
    QFETCH(int, grids);
    ProgrammingPage *page = m_f->choose(key);
    QVERIFY(page);
    // The name must match the key exactly, upper and lower case included; another name means the
    // editor is showing a different page.
    QCOMPARE(page->objectName(), key);
    QApplication::processEvents();

    int shown = 0;
    // Collected over all grids of the page, so that one failure names every caption that does not
    // fit.
    QStringList unreadable;
    for (RecordSetGridView *grid : page->findChildren<RecordSetGridView *>()) {
        // Also false for a grid whose parent is hidden, so a grid on a tab that is not in front is
        // not counted.
        if (!grid->isVisible())
            continue;
        ++shown;
        const QHeaderView *header = grid->horizontalHeader();
        // Null when the grid has no fixed columns; the scrolling header then shows all captions.
        const QTableView *frozen = grid->frozenColumnCount() > 0 ? grid->frozenView() : nullptr;
        if (frozen)
            QCOMPARE(frozen->horizontalHeader()->height(), header->height());
        int columns = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            ++columns;
            // A fixed column's caption is the one the fixed view shows.
            const QHeaderView *shownHeader
                = frozen && c < grid->frozenColumnCount() ? frozen->horizontalHeader() : header;
            // With two fixed columns, sections 0 and 1 are measured in the fixed view's header and
            // those from 2 on in the scrolling one.
            const CaptionPlace place = captionPlace(shownHeader, c);
            if (!place.readable())
                unreadable << QStringLiteral("%1 column %2: %3")
                                  .arg(grid->objectName())
                                  .arg(c)
                                  .arg(place.describe(captionOf(header, c)));
        }
        // A grid with no visible column would otherwise pass without a single caption being
        // measured.
        QVERIFY2(columns > 0, qPrintable(grid->objectName()));
    }
    // Likewise, a page that shows no grid at all must not pass.
    QCOMPARE(shown, grids);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    // Drops the messages gathered on this page, so that they are not carried into the next row.
    m_f->boxes().clear();
}

void tst_EditorGridHeaders::firstWidths_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("lines");
    QTest::newRow("short: one line at the default width") << "Zone" << 1;
    QTest::newRow("two words past the default width") << "Standard zone bypass" << 2;
    QTest::newRow("four words") << "Disable anl. smoke LED" << 2;
    QTest::newRow("too long for two lines at the default width")
        << "Supervised wireless transmitter low battery report" << 2;
    // Without a space there is nowhere to wrap, so the column itself has to be wide enough for the
    // word.
    QTest::newRow("one long word") << "Supervisoryreportinginterval" << 1;
}

void tst_EditorGridHeaders::firstWidths()
{
    QFETCH(QString, caption);
    QFETCH(int, lines);
    // The caption under test is column 1, between two short ones.
    showGrid({ QStringLiteral("Zone"), caption, QStringLiteral("Notes") });
    const QHeaderView *header = m_grid->horizontalHeader();
    const CaptionPlace place = captionPlace(header, 1);
    QVERIFY2(place.readable(), qPrintable(place.describe(caption)));
    // An exact count: a column widened until a two-line caption fits on one line fails too.
    QCOMPARE(linesOf(header, 1), lines);
    // Never narrower than the grid's usual column.
    QVERIFY(header->sectionSize(1) >= header->defaultSectionSize());
    // A wrapped caption makes the whole header taller, every caption still centred in it.
    QVERIFY(captionPlace(header, 0).readable());
}

void tst_EditorGridHeaders::widthSetByThePage_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    // False where the header must overrule the page's width and make the column wider.
    QTest::addColumn<bool>("kept");
    QTest::newRow("wider than needed") << "Fault threshold" << 180 << true;
    QTest::newRow("narrower than the caption: it wraps") << "Critical zone bypass" << 80 << true;
    QTest::newRow("narrower than a word: widened to the word") << "Verify hw smoke" << 20 << false;
}

void tst_EditorGridHeaders::widthSetByThePage()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(bool, kept);
    showGrid({ QStringLiteral("Zone"), caption });
    // A width set from code stands for the page's choice; the operator's choice is made with mouse
    // events in operatorWidthKept().
    m_grid->setColumnWidth(1, width);
    QApplication::processEvents();
    const QHeaderView *header = m_grid->horizontalHeader();
    if (kept)
        QCOMPARE(header->sectionSize(1), width);
    else
        QVERIFY(header->sectionSize(1) > width);
    CaptionPlace place = captionPlace(header, 1);
    QVERIFY2(place.readable(), qPrintable(place.describe(caption)));

    // The rows read again (a sort, a requery) keep the page's width.
    const int chosen = header->sectionSize(1);
    m_model->refresh();
    m_model->setColumns(textColumns({ QStringLiteral("Zone"), caption }));
    QApplication::processEvents();
    // chosen was read after any widening. In the row that asks for 20 pixels, it is therefore the
    // widened width that has to last, not 20.
    QCOMPARE(header->sectionSize(1), chosen);
    place = captionPlace(header, 1);
    QVERIFY2(place.readable(), qPrintable(place.describe(caption)));
}

void tst_EditorGridHeaders::operatorWidthKept_data()
{
    QTest::addColumn<bool>("outToOneLine");
    QTest::newRow("dragged out until the caption takes one line") << true;
    // Narrower than a word: the operator's choice, kept as dragged.
    QTest::newRow("dragged in, narrower than a word") << false;
}

void tst_EditorGridHeaders::operatorWidthKept()
{
    QFETCH(bool, outToOneLine);
    const QString caption = QStringLiteral("Standard zone bypass");
    showGrid({ QStringLiteral("Zone"), caption, QStringLiteral("Notes") });
    QHeaderView *header = m_grid->horizontalHeader();
    const int before = header->sectionSize(1);
    const int oneLine = header->sectionSizeHint(1);
    // If the caption already had its one-line width, dragging outwards would prove nothing.
    QVERIFY(oneLine > before);
    // 30 pixels set by the operator must stay, whereas a page's width below the longest word is
    // raised.
    const int target = outToOneLine ? oneLine : 30;
    // The operator drags the column's right edge.
    const int y = header->height() / 2;
    // The last pixel of the section, where the header takes hold of its right edge. With column 1
    // starting at 100 and 100 wide, the press is at 199; for a target of 30 the release is at 129,
    // which is 70 to the left.
    const QPoint edge(header->sectionViewportPosition(1) + before - 1, y);
    const QPoint to = edge + QPoint(target - before, 0);
    // A header gets its mouse events through its viewport, so they are sent there.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), to);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    QApplication::processEvents();
    QCOMPARE(header->sectionSize(1), target);

    // The rows and the captions read again keep the dragged width.
    m_model->refresh();
    m_model->setColumns(textColumns({ QStringLiteral("Zone"), caption, QStringLiteral("Notes") }));
    QApplication::processEvents();
    QCOMPARE(header->sectionSize(1), target);
    if (outToOneLine) {
        QCOMPARE(linesOf(header, 1), 1);
        // The header is only as tall as its captions need: one line each now.
        QFont font = header->font();
        font.setBold(true);
        // The first width put this caption on two lines, so a label lower than two lines shows
        // that the header has shrunk again.
        QVERIFY(captionPlace(header, 1).label.height() < 2 * QFontMetrics(font).lineSpacing());
    }
}

void tst_EditorGridHeaders::frozenHeaderAsTall()
{
    showGrid({ QStringLiteral("Zone"), QStringLiteral("Type"), QStringLiteral("Verify hw smoke") });
    // Columns 0 and 1 become fixed; column 2 goes on scrolling.
    m_grid->setFrozenColumnCount(2);
    QApplication::processEvents();
    const QHeaderView *header = m_grid->horizontalHeader();
    const QHeaderView *frozen = m_grid->frozenView()->horizontalHeader();
    // Read before anything wraps, as the height to compare the later growth with.
    const int oneLine = header->height();
    QCOMPARE(frozen->height(), oneLine);
    // A narrower scrolling column wraps its caption: both headers grow.
    m_grid->setColumnWidth(2, 60);
    QApplication::processEvents();
    QVERIFY(header->height() > oneLine);
    QCOMPARE(frozen->height(), header->height());
    QVERIFY(captionPlace(header, 2).readable());
    // A fixed column made narrower wraps in the fixed view, equally tall.
    m_grid->setColumnWidth(2, 200);
    // The width is set on the grid alone. The fixed view has to follow, and the two headers are
    // compared with each other instead of with 30, since the header may widen the column.
    m_grid->setColumnWidth(0, 30);
    QApplication::processEvents();
    QCOMPARE(frozen->sectionSize(0), header->sectionSize(0));
    QCOMPARE(frozen->height(), header->height());
    for (int c = 0; c < 2; ++c) {
        const CaptionPlace place = captionPlace(frozen, c);
        QVERIFY2(place.readable(), qPrintable(place.describe(captionOf(frozen, c))));
    }
}

QTEST_MAIN(tst_EditorGridHeaders)
#include "tst_EditorGridHeaders.moc"
