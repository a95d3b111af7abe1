/*
 * Checks the way from rows in a ReportTable and cells in a ReportLayout to finished pages, and
 * from those pages to a preview, a PDF or a printer. Most tests fill a table, describe the cells
 * in twips, call ReportPages::paginate() and then examine the resulting items by section, row
 * number or rectangle. The output tests pass such pages to ReportOutput, whose print folder is
 * shared by the whole process and is reset by cleanup() after each test.
 */
#include "platform/ui/ReportOutput.h"
#include "platform/ui/ReportPages.h"
#include "platform/ui/ReportTable.h"

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The report engine: the in-memory table, pagination into pages and the
// printed forms of a report.
class tst_ReportPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void tableCells_data();
    void tableCells();
    void tableRefusesFieldsAfterRows();
    void unknownFieldIsAnError();
    void headingsOnEveryPageAndEveryRowOnce_data();
    void headingsOnEveryPageAndEveryRowOnce();
    void emptyTableGivesHeadingsAlone();
    void growingCellPushesTheCellsBelowIt();
    void aTextWiderThanItsCellWraps_data();
    void aTextWiderThanItsCellWraps();
    void aRowIsNeverSplit();
    void landscapeIsWider();
    void footerFollowsTheLastRow();
    void aRowTallerThanAPageContinuesBetweenLines();
    void compactYesNo();
    void layoutNamingAMissingFieldFails();
    void textLinesExpandTabs();
    void aTextLineWiderThanThePageWraps();
    void previewOpensAtThePagesWidth();
    void pdfHasTheModelsPages();
    void printWithoutPrinterPrintsNothing();
    void printGoesToTheFolderWhenRedirected();
};

namespace
{

// Builds the table most tests use. Ids count from 1 while row numbers count from 0, and the On
// field alternates from No, so two rows give Id 1 with No and Id 2 with Yes.
ReportTable numbers(int rows, const QString &note = {})
{
    ReportTable table;
    // All fields have to be declared before the first addRow(); a table that has rows refuses new
    // ones.
    table.appendField(QStringLiteral("Id"), ReportTable::Kind::Integer);
    table.appendText(QStringLiteral("Name"), 20);
    table.appendField(QStringLiteral("On"), ReportTable::Kind::YesNo);
    table.appendText(QStringLiteral("Note"), 120, ReportTable::Nullable::Yes);
    for (int i = 0; i < rows; ++i) {
        // setValue() takes no row number, so it needs a row added beforehand and fills the newest
        // one.
        table.addRow();
        table.setValue(QStringLiteral("Id"), i + 1);
        table.setValue(QStringLiteral("Name"), QStringLiteral("Row %1").arg(i + 1));
        // Yes is stored as -1: row 0 gets 0, row 1 gets -1, row 2 gets 0 again.
        table.setValue(QStringLiteral("On"), i % 2 ? -1 : 0);
        table.setValue(QStringLiteral("Note"), note);
    }
    return table;
}

// Headings are spelled like the fields they stand over. The columns take 800 + 2000 + 600 + 3000 =
// 6400 twips, and Note is the one that grows with its text.
ReportLayout numbersLayout()
{
    return ReportLayout::table(QStringLiteral("Numbers"), QStringLiteral("Number List"),
        { { QStringLiteral("Id"), QStringLiteral("Id"), 800 },
            { QStringLiteral("Name"), QStringLiteral("Name"), 2000 },
            { QStringLiteral("On"), QStringLiteral("On"), 600, Qt::AlignHCenter },
            { QStringLiteral("Note"), QStringLiteral("Note"), 3000, Qt::AlignLeft, true } });
}

} // namespace

// The folder is not tied to an object in the test, so without this reset a redirect would carry on
// into the tests that follow, such as one that expects no printer.
void tst_ReportPages::cleanup()
{
    ReportOutput::setPrintFolder({});
}

// Any stored yes, whether -1 or true, reads "Yes". A null stays empty instead of turning into "No"
// or 0, so a missing value can be told from a real one.
void tst_ReportPages::tableCells_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("integer") << int(ReportTable::Kind::Integer) << QVariant(-42) << "-42";
    QTest::newRow("yes -1") << int(ReportTable::Kind::YesNo) << QVariant(-1) << "Yes";
    QTest::newRow("yes true") << int(ReportTable::Kind::YesNo) << QVariant(true) << "Yes";
    QTest::newRow("no") << int(ReportTable::Kind::YesNo) << QVariant(0) << "No";
    QTest::newRow("null yes/no") << int(ReportTable::Kind::YesNo) << QVariant() << "";
    QTest::newRow("null integer") << int(ReportTable::Kind::Integer) << QVariant() << "";
    // The field is declared five wide and the text has 23 characters; the declared width does not
    // cut what is stored or shown.
    QTest::newRow("text kept whole past its width")
        << int(ReportTable::Kind::Text) << QVariant(QStringLiteral("a text longer than five"))
        << "a text longer than five";
}

void tst_ReportPages::tableCells()
{
    QFETCH(int, kind);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    ReportTable table;
    // The kind travels through the data table as an int and is turned back here. The width of 5 is
    // given for every kind but matters to the text case alone.
    table.appendField(QStringLiteral("F"), ReportTable::Kind(kind), 5);
    table.addRow();
    table.setValue(QStringLiteral("f"), stored); // names without regard to case
    QCOMPARE(table.displayText(0, QStringLiteral("F")), shown);
}

void tst_ReportPages::tableRefusesFieldsAfterRows()
{
    ReportTable table = numbers(1);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, table.appendText(QStringLiteral("Late"), 5));
    // This table has no rows, so the refusal can only come from the name: "name" collides with the
    // existing "Name" because case is ignored.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, numbers(0).appendText(QStringLiteral("name"), 5));
}

void tst_ReportPages::unknownFieldIsAnError()
{
    ReportTable table = numbers(1);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, table.setValue(QStringLiteral("Missing"), 1));
    // The field exists here but there is no row to write to, which raises the same exception as an
    // unknown name.
    ReportTable empty = numbers(0);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, empty.setValue(QStringLiteral("Id"), 1));
}

void tst_ReportPages::headingsOnEveryPageAndEveryRowOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one page") << 5;
    QTest::newRow("several pages") << 150;
    QTest::newRow("many pages") << 700;
}

// Joins the row numbers of all pages and expects 0, 1, 2 and so on up to the last. Together with
// the size check this catches a row that is lost, printed twice or out of order at a page break.
void tst_ReportPages::headingsOnEveryPageAndEveryRowOnce()
{
    QFETCH(int, rows);
    const ReportPages pages = ReportPages::paginate(numbersLayout(), numbers(rows));
    const QStringList headings { "Id", "Name", "On", "Note" };
    QList<int> seen;
    for (int p = 0; p < pages.pageCount(); ++p) {
        QCOMPARE(pages.texts(p, ReportPages::Section::PageHeader), headings);
        // The report title is printed on the first page only, unlike the column headings.
        QCOMPARE(pages.texts(p, ReportPages::Section::ReportHeader).size(), p == 0 ? 1 : 0);
        seen.append(pages.rowsOn(p));
        // Nothing below the printable area.
        for (const ReportPages::Item &item : pages.page(p))
            QVERIFY(item.rect.bottom() <= ReportPages::printableSize(QPageLayout::Portrait).height());
    }
    QCOMPARE(seen.size(), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(seen.at(i), i);
    // Compares two conditions: 5 rows must fit on one page, while 150 and 700 must not. The bound
    // of 40 only has to separate those counts; it is not the capacity of a page.
    QCOMPARE(pages.pageCount() > 1, rows > 40);
}

// An empty table still gives one page with the title and the four headings, so there is something
// to show or print.
void tst_ReportPages::emptyTableGivesHeadingsAlone()
{
    const ReportPages pages = ReportPages::paginate(numbersLayout(), numbers(0));
    QCOMPARE(pages.pageCount(), 1);
    QCOMPARE(pages.texts(0, ReportPages::Section::ReportHeader), QStringList { "Number List" });
    QCOMPARE(pages.texts(0, ReportPages::Section::PageHeader).size(), 4);
    QVERIFY(pages.rowsOn(0).isEmpty());
}

void tst_ReportPages::growingCellPushesTheCellsBelowIt()
{
    ReportTable table;
    table.appendText(QStringLiteral("Notes"), 20);
    table.appendText(QStringLiteral("After"), 20);
    table.addRow();
    // Each of the 60 letters becomes "word ", which makes 300 characters for a cell only 2000
    // twips wide.
    table.setValue(QStringLiteral("Notes"), QString(60, QLatin1Char('x')).replace(QLatin1Char('x'), "word "));
    table.setValue(QStringLiteral("After"), QStringLiteral("below"));
    ReportLayout layout;
    // After is placed at 300 twips, directly under a Notes cell of one line. Once Notes grows, it
    // has to be moved down or the two would overlap.
    layout.detail = { ReportCell::field(QStringLiteral("Notes"), 0, 0, 2000).growing(),
        ReportCell::field(QStringLiteral("After"), 0, 300, 2000) };
    const ReportPages pages = ReportPages::paginate(layout, table);
    const ReportPages::Page &page = pages.page(0);
    QCOMPARE(page.size(), 2);
    // Items come in the order of the layout's cells, so item 0 is Notes and item 1 is After.
    QVERIFY(page.at(0).rect.height() > 2000);
    QVERIFY(page.at(1).rect.top() >= page.at(0).rect.bottom());
}

// A text wraps when it is too wide for the cell and also when it contains a line break of its own,
// as in the last row, where 3000 twips would be enough for either word.
void tst_ReportPages::aTextWiderThanItsCellWraps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width"); // twips
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("fits") << "Arm/Disarm" << 1500 << false << false;
    QTest::newRow("arming type in its column") << "Disarm/none" << 300 << false << true;
    QTest::newRow("bold label") << "System TX Device :" << 600 << true << true;
    QTest::newRow("words") << "Error - general type 1/specific type 250 type not recognized." << 2400 << false
                           << true;
    // There is no space to break at, so the word itself has to be divided for the text to stay
    // inside its column.
    QTest::newRow("one word wider than the cell") << "00001234567890123456" << 400 << false << true;
    QTest::newRow("line breaks") << "first\nsecond" << 3000 << false << true;
}

void tst_ReportPages::aTextWiderThanItsCellWraps()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, bold);
    QFETCH(bool, wraps);
    ReportTable table;
    table.appendText(QStringLiteral("Value"), 60);
    table.appendText(QStringLiteral("Beside"), 20);
    table.appendText(QStringLiteral("Below"), 20);
    table.addRow();
    table.setValue(QStringLiteral("Value"), text);
    table.setValue(QStringLiteral("Beside"), QStringLiteral("beside"));
    table.setValue(QStringLiteral("Below"), QStringLiteral("below"));
    ReportLayout layout;
    // The cell is not marked growing(), yet it must wrap and gain height all the same.
    ReportCell value = ReportCell::field(QStringLiteral("Value"), 0, 0, width);
    value.bold = bold;
    // Beside starts 60 twips to the right of the tested cell and Below starts at 300, so one
    // checks that the column is kept and the other that the row grows.
    layout.detail = { value, ReportCell::field(QStringLiteral("Beside"), width + 60, 0, 1000),
        ReportCell::field(QStringLiteral("Below"), 0, 300, 1000) };
    layout.detailRuleBelow = true;
    const ReportPages pages = ReportPages::paginate(layout, table);
    const ReportPages::Page &page = pages.page(0);
    const ReportPages::Item &cell = page.at(0);
    // The whole text, in its own column, as high as its lines.
    QCOMPARE(cell.text, text);
    QCOMPARE(cell.wraps, wraps);
    QCOMPARE(cell.rect.width(), double(width));
    // The measured text must fit the height reserved for it, or its last lines would run into what
    // follows.
    QVERIFY(ReportPages::textHeight(cell) <= cell.rect.height());
    // A single line is 285 twips high, so a cell is taller than that exactly when its text wraps.
    QCOMPARE(cell.rect.height() > 285, wraps);
    // The row grows: what stands below starts under the whole text.
    const ReportPages::Item &below = page.at(2);
    QCOMPARE(below.text, QStringLiteral("below"));
    // The gap from the layout is kept: 300 - 285 = 15 twips between the cell's bottom and the next
    // top. The 1 allows for rounding.
    QVERIFY(below.rect.top() >= cell.rect.bottom() - 285 + 300 - 1);
    // Growth pushes down what stands below the cell, not its neighbour on the same line.
    QCOMPARE(page.at(1).rect.top(), cell.rect.top());
}

void tst_ReportPages::aRowIsNeverSplit()
{
    // Rows of a tall growing note: each row's items stay on one page.
    const ReportPages pages = ReportPages::paginate(
        numbersLayout(), numbers(60, QString(60, QLatin1Char('n')).replace(QLatin1Char('n'), "note ")));
    QVERIFY(pages.pageCount() > 2);
    QList<int> all;
    // The check comes before the page's own rows are appended, so it compares them with the
    // earlier pages only. With no repeats and a total of 60, each row is on exactly one page.
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (int row : pages.rowsOn(p))
            QVERIFY2(!all.contains(row), "a row on two pages");
        all.append(pages.rowsOn(p));
    }
    QCOMPARE(all.size(), 60);
}

void tst_ReportPages::landscapeIsWider()
{
    ReportLayout layout = numbersLayout();
    const ReportPages portrait = ReportPages::paginate(layout, numbers(200));
    // The layout is changed after the first pagination. The portrait pages keep their own
    // orientation, which is checked further down.
    layout.orientation = QPageLayout::Landscape;
    const ReportPages landscape = ReportPages::paginate(layout, numbers(200));
    QCOMPARE(landscape.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(portrait.pageLayout().orientation(), QPageLayout::Portrait);
    QVERIFY(landscape.pageCount() > portrait.pageCount()); // fewer rows fit a shorter page
}

void tst_ReportPages::footerFollowsTheLastRow()
{
    ReportLayout layout = numbersLayout();
    layout.reportFooter = { ReportCell::label(QStringLiteral("End of list"), 0, 0, 4000) };
    const ReportPages pages = ReportPages::paginate(layout, numbers(100));
    const int last = pages.pageCount() - 1;
    QCOMPARE(pages.texts(last, ReportPages::Section::ReportFooter), QStringList { "End of list" });
    // Stops short of the last page, so the footer must be absent from every page before it.
    for (int p = 0; p < last; ++p)
        QVERIFY(pages.texts(p, ReportPages::Section::ReportFooter).isEmpty());
}

void tst_ReportPages::aRowTallerThanAPageContinuesBetweenLines()
{
    // One record of 120 labelled lines, as the system report prints.
    ReportTable table = numbers(1);
    ReportLayout layout;
    // 120 lines of 285 twips make 34200 twips, or 23.75 inches at 1440 to the inch. That is more
    // than two A4 or Letter sheets, hence at least three pages.
    for (int i = 0; i < 120; ++i) {
        layout.detail.append(ReportCell::label(QStringLiteral("Item %1").arg(i), 0, i * 285, 3000));
        layout.detail.append(ReportCell::field(QStringLiteral("Name"), 3100, i * 285, 2000));
    }
    const ReportPages pages = ReportPages::paginate(layout, table);
    QVERIFY(pages.pageCount() >= 3);
    QStringList labels;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const ReportPages::Item &item : pages.page(p)) {
            QVERIFY(item.rect.bottom() <= ReportPages::printableSize(QPageLayout::Portrait).height());
            // The field beside each label prints "Row 1", so the prefix picks out the labels
            // alone. Counting 120 of them shows that no line was dropped or repeated at a page
            // break.
            if (item.text.startsWith(QLatin1String("Item ")))
                labels.append(item.text);
        }
    }
    QCOMPARE(labels.size(), 120);
    QCOMPARE(labels.first(), QStringLiteral("Item 0"));
    QCOMPARE(labels.last(), QStringLiteral("Item 119"));
}

void tst_ReportPages::compactYesNo()
{
    ReportLayout layout;
    // The short form affects yes/no fields only: On turns into N or Y, while the integer Id is
    // still printed as its number.
    layout.detail = { ReportCell::field(QStringLiteral("On"), 0, 0, 300).compactYesNo(),
        ReportCell::field(QStringLiteral("Id"), 400, 0, 300).compactYesNo() };
    const ReportPages pages = ReportPages::paginate(layout, numbers(2));
    // Texts are listed row by row and, within a row, in cell order: N and 1 for the first, Y and 2
    // for the second.
    QCOMPARE(pages.texts(0, ReportPages::Section::Detail), QStringList({ "N", "1", "Y", "2" }));
}

void tst_ReportPages::layoutNamingAMissingFieldFails()
{
    ReportLayout layout;
    layout.detail = { ReportCell::field(QStringLiteral("Nope"), 0, 0, 100) };
    // A wrong field name fails when the pages are made instead of leaving a blank cell. The check
    // also accepts std::out_of_range, which derives from std::logic_error.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, ReportPages::paginate(layout, numbers(1)));
}

// A tab fills up to the next multiple of eight characters instead of adding a fixed number: at the
// start it gives eight spaces, after "ab" only six.
void tst_ReportPages::textLinesExpandTabs()
{
    const ReportPages pages = ReportPages::textLines({ QStringLiteral("\tA"), QStringLiteral("ab\tc") });
    QCOMPARE(pages.texts(0, ReportPages::Section::Detail),
        QStringList({ QStringLiteral("        A"), QStringLiteral("ab      c") }));
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many.append(QString::number(i));
    QVERIFY(ReportPages::textLines(many).pageCount() > 1);
}

void tst_ReportPages::aTextLineWiderThanThePageWraps()
{
    const QString wide = QStringLiteral("\t\tKey press: Fire touchpad smoke reset from bus device 16777215: ")
        + QStringLiteral("ID not found in Bus Device list in any partitions, and more besides");
    const ReportPages pages
        = ReportPages::textLines({ QStringLiteral("short"), wide, QStringLiteral("after") });
    const ReportPages::Page &page = pages.page(0);
    // The long line remains one item that wraps, so three input lines give three items.
    QCOMPARE(page.size(), 3);
    QVERIFY(!page.at(0).wraps);
    QVERIFY(page.at(1).wraps);
    QVERIFY(page.at(1).rect.height() > page.at(0).rect.height());
    QVERIFY(ReportPages::textHeight(page.at(1)) <= page.at(1).rect.height());
    // The next line starts exactly where the wrapped one ends, with neither overlap nor gap.
    QCOMPARE(page.at(2).rect.top(), page.at(1).rect.bottom());
}

void tst_ReportPages::previewOpensAtThePagesWidth()
{
    // Starts as a mode the test does not expect, so the comparison fails if no preview widget was
    // found to read from.
    QPrintPreviewWidget::ZoomMode mode = QPrintPreviewWidget::CustomZoom;
    QRect frame;
    // preview() shows a modal dialog and returns only when it closes. The timer is therefore set
    // beforehand and fires inside the dialog's own event loop, where reject() lets the test go on.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        if (auto *preview = dialog->findChild<QPrintPreviewWidget *>())
            mode = preview->zoomMode();
        // Taken while the dialog is still shown; after preview() has returned there is no window
        // left to measure.
        frame = dialog->frameGeometry();
        dialog->reject();
    });
    ReportOutput::preview(ReportPages::paginate(numbersLayout(), numbers(3)), QStringLiteral("Numbers"));
    QCOMPARE(mode, QPrintPreviewWidget::FitToWidth);
    // As large as the screen allows, and on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(frame.width() >= screen.width() / 2);
    QVERIFY(screen.contains(frame.topLeft()));
}

void tst_ReportPages::pdfHasTheModelsPages()
{
    QTemporaryDir dir;
    const ReportPages pages = ReportPages::paginate(numbersLayout(), numbers(150));
    const QString path = dir.filePath(QStringLiteral("numbers.pdf"));
    // writePdf() reports trouble as a text, so an empty result means the file was written.
    QCOMPARE(ReportOutput::writePdf(pages, path, QStringLiteral("Numbers")), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Each page of a PDF has one object of type /Page. The character after the name is included so
    // that the page tree, whose type is /Pages, is not counted as well.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
        pages.pageCount());
}

void tst_ReportPages::printWithoutPrinterPrintsNothing()
{
    // With a printer installed, the call below would send a real job to it, so the test applies
    // only to computers without one.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a printer is installed on this computer");
    const ReportPages pages = ReportPages::paginate(numbersLayout(), numbers(3));
    QCOMPARE(ReportOutput::print(pages, QStringLiteral("Numbers")), ReportOutput::noPrinterText());
}

void tst_ReportPages::printGoesToTheFolderWhenRedirected()
{
    QTemporaryDir dir;
    // Has to be set before print(), which then writes a file into this folder and needs no
    // printer. The folder and the file vanish when the test function ends.
    ReportOutput::setPrintFolder(dir.path());
    const ReportPages pages = ReportPages::paginate(numbersLayout(), numbers(100));
    QCOMPARE(ReportOutput::print(pages, QStringLiteral("Numbers")), QString());
    const QList<ReportOutput::PrintedDocument> printed = ReportOutput::printedDocuments();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().name, QStringLiteral("Numbers"));
    // The record kept for the print must agree with the pages that were passed in, not just name a
    // file.
    QCOMPARE(printed.first().pages, pages.pageCount());
    QVERIFY(QFile::exists(printed.first().path));
}

// The preview test opens widgets and needs the QApplication that this macro creates when Qt
// Widgets is in use.
QTEST_MAIN(tst_ReportPages)
#include "tst_ReportPages.moc"
