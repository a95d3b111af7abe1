/*
 * Turns a report table, or plain text lines, into items placed in twips (1440 to the inch) and
 * paints them. For a table, each row becomes a band whose coordinates start at the band's own top;
 * paginate then shifts the band to the running y of the current page and begins a new page when
 * the band would pass the printable height. Measuring and painting share one text layout routine,
 * so render breaks lines where the measuring did. The items hold the finished texts, so render
 * needs no table.
 */
#include "ReportPages.h"

#include "ReportTable.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace
{

constexpr int Margin = 720; // half an inch on every side
constexpr int SectionGap = 60;
constexpr int RulePen = 10;

QFont fontOf(int size, bool bold, bool fixedPitch = false)
{
    QFont font
        = QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    font.setPixelSize(size); // twips, so the painter's scale sizes it for every device
    font.setBold(bold);
    return font;
}

// Lays a text out in lines no wider than width: broken between words, and
// inside a word only where the word alone is wider. The same layout measures
// a cell and paints it, so what was measured is what is printed. Returns the
// height of the lines.
double layOutText(
    QTextLayout &layout, const QString &text, const QFont &font, double width, Qt::Alignment alignment)
{
    QString lines = text;
    // QTextLayout starts a new line at a line separator but not at a plain newline, so newlines
    // are exchanged before the text is set.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(lines);
    layout.setFont(font);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width is set before the height is read, because the line is only filled, and its
        // height known, once it has a width.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

struct TextSize {
    double height = 0;
    int lines = 0;
};

// A negative fontSize selects the fixed-pitch font: -150 is measured at 150 twips in that font.
// Alignment moves lines sideways only, so measuring with left alignment gives the height for every
// alignment.
TextSize measure(const QString &text, double width, int fontSize, bool bold)
{
    QTextLayout layout;
    const double height
        = layOutText(layout, text, fontOf(std::abs(fontSize), bold, fontSize < 0), width, Qt::AlignLeft);
    return { height, layout.lineCount() };
}

struct Band {
    QList<ReportPages::Item> items;
    double height = 0;
};

// Moves the items only; band.height stays as it was, and a caller that adds space above must add
// it to the height too.
void moveBand(Band &band, double dy)
{
    for (ReportPages::Item &item : band.items)
        item.rect.translate(0, dy);
}

// Places a section's cells for one row. A growing cell pushes down every
// cell that stands wholly below it, by as much as it grew.
Band layoutBand(
    const QList<ReportCell> &cells, const ReportTable *table, int row, ReportPages::Section section)
{
    // Cells are placed from the top down, so the offset and growth of each cell above are known
    // when a lower one needs them. The stable sort leaves cells of equal top in the layout's
    // order.
    QList<int> order(cells.size());
    for (int i = 0; i < cells.size(); ++i)
        order[i] = i;
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return cells.at(a).top < cells.at(b).top; });

    QList<double> offset(cells.size(), 0.0);
    QList<double> growth(cells.size(), 0.0);
    Band band;
    for (int index : order) {
        const ReportCell &cell = cells.at(index);
        double shift = 0;
        for (int other : order) {
            if (other == index)
                break;
            const ReportCell &above = cells.at(other);
            // A cell at top 0 with height 200 that grows to 350 has growth 150, so a cell at top
            // 200 lands at 350, while one at top 100 beside it stays. The largest push is taken,
            // not the sum, because an offset already includes the pushes from further up.
            if (above.top + above.height <= cell.top)
                shift = std::max(shift, offset.at(other) + growth.at(other));
        }
        offset[index] = shift;

        ReportPages::Item item;
        item.section = section;
        item.row = row;
        item.alignment = cell.alignment;
        item.bold = cell.bold;
        item.fontSize = ReportPages::FontSize;
        if (cell.kind == ReportCell::Kind::Rule) {
            item.kind = ReportPages::Item::Kind::Rule;
            item.rect = QRectF(cell.left, cell.top + shift, cell.width, 0);
            band.items.append(item);
            // A rule has no height of its own, so the pen's width is added to keep the next band
            // clear of the line.
            band.height = std::max(band.height, item.rect.bottom() + RulePen);
            continue;
        }
        if (cell.kind == ReportCell::Kind::Field) {
            // Headers and footers are laid out with a null table, so they may hold fixed texts and
            // rules but no fields.
            if (!table)
                throw std::logic_error("a field outside the detail section");
            const int column = table->fieldIndex(cell.text);
            if (column < 0)
                throw std::logic_error("the layout names no field of the report: " + cell.text.toStdString());
            item.text = table->displayText(row, column);
            // A compact yes/no cell shows one letter, "Y" or "N"; a Null stays empty.
            if (cell.compact && table->field(column).kind == ReportTable::Kind::YesNo)
                item.text = item.text.left(1);
        } else {
            item.text = cell.text;
        }
        double height = cell.height;
        if (!item.text.isEmpty()) {
            // A text that does not fit its cell wraps inside it, and the row
            // grows to show it whole, as a growing cell always may.
            const TextSize text = measure(item.text, cell.width, item.fontSize, cell.bold);
            item.wraps = cell.grows || text.lines > 1;
            // The 30 twips are spare room below the wrapped text. Text 360 high in a cell of 200
            // makes the item 390 high, and the growth of 190 is what pushes the cells below.
            if (item.wraps)
                height = std::max(height, text.height + 30);
        }
        growth[index] = height - cell.height;
        item.rect = QRectF(cell.left, cell.top + shift, cell.width, height);
        band.items.append(item);
        if (cell.framed) {
            // The frame is copied after the item's height is final, so the box encloses the grown
            // cell and not just the designed one.
            ReportPages::Item frame = item;
            frame.kind = ReportPages::Item::Kind::Frame;
            frame.text.clear();
            band.items.append(frame);
        }
        band.height = std::max(band.height, item.rect.bottom());
    }
    return band;
}

// The vertical rules are added before the space for the rule above, so moveBand carries them down
// with the texts. The rule above is appended after that move and so stays at the band's top edge.
Band detailBand(const ReportLayout &layout, const ReportTable &table, int row, double pageWidth)
{
    Band band = layoutBand(layout.detail, &table, row, ReportPages::Section::Detail);
    ReportPages::Item rule;
    rule.kind = ReportPages::Item::Kind::Rule;
    rule.section = ReportPages::Section::Detail;
    rule.row = row;
    if (layout.detailVerticalRules) {
        // Between the columns of the first line, as deep as that line grew.
        int firstTop = INT_MAX;
        for (const ReportCell &cell : layout.detail)
            firstTop = std::min(firstTop, cell.top);
        double lineBottom = 0;
        for (const ReportPages::Item &item : band.items) {
            if (item.kind == ReportPages::Item::Kind::Text && item.rect.top() <= firstTop)
                lineBottom = std::max(lineBottom, item.rect.bottom());
        }
        for (const ReportCell &cell : layout.detail) {
            // A column that starts at the left edge gets no rule; the others get one 30 twips to
            // their left, so a column at 1500 has its rule at 1470.
            if (cell.kind == ReportCell::Kind::Field && cell.top == firstTop && cell.left > 0) {
                rule.rect = QRectF(cell.left - 30, firstTop, 0, lineBottom - firstTop);
                band.items.append(rule);
            }
        }
    }
    if (layout.detailRuleAbove) {
        moveBand(band, 40);
        band.height += 40;
        rule.rect = QRectF(0, 0, pageWidth, 0);
        band.items.append(rule);
    }
    if (layout.detailRuleBelow) {
        // The rule runs through the middle of the 40 twips added: a band 300 high gets its rule at
        // 320 and ends at 340.
        rule.rect = QRectF(0, band.height + 20, pageWidth, 0);
        band.items.append(rule);
        band.height += 40;
    }
    return band;
}

} // namespace

QSizeF ReportPages::printableSize(QPageLayout::Orientation orientation)
{
    // Letter paper is 8.5 by 11 inches, 12240 by 15840 twips. Less the margins, portrait leaves
    // 10800 by 14400 and landscape 14400 by 10800.
    const QSizeF letter(12240, 15840);
    const QSizeF paper = orientation == QPageLayout::Landscape ? letter.transposed() : letter;
    return paper - QSizeF(2 * Margin, 2 * Margin);
}

QPageLayout ReportPages::pageLayoutFor(QPageLayout::Orientation orientation)
{
    // The margin comes from the same constant as printableSize, 720 / 1440 = 0.5 inch, so the area
    // laid out and the area the device prints on stay equal.
    const double inch = Margin / 1440.0;
    return QPageLayout(
        QPageSize(QPageSize::Letter), orientation, QMarginsF(inch, inch, inch, inch), QPageLayout::Inch);
}

ReportPages ReportPages::paginate(const ReportLayout &layout, const ReportTable &table)
{
    ReportPages result;
    result.m_pageLayout = pageLayoutFor(layout.orientation);
    const QSizeF size = printableSize(layout.orientation);

    Page page;
    double y = 0;
    // Tells whether the current page holds a row yet. The row loop starts a new page only when it
    // does, so a row is not moved off a page that has nothing but headers.
    bool pageHasRows = false;
    // The band is taken by value because placing it rewrites its coordinates from band to page.
    const auto place = [&](Band band) {
        moveBand(band, y);
        page.append(band.items);
        y += band.height;
    };
    // Stores the finished page, except on the first call, then resets y and places the headers.
    // The last page is not stored here but at the end of paginate.
    const auto startPage = [&](bool first) {
        if (!first) {
            result.m_pages.append(page);
            page.clear();
        }
        y = 0;
        pageHasRows = false;
        if (first && !layout.title.isEmpty()) {
            Item title;
            title.section = Section::ReportHeader;
            title.text = layout.title;
            title.bold = true;
            title.fontSize = TitleFontSize;
            title.alignment = layout.titleLeft < 0 ? Qt::AlignHCenter : Qt::AlignLeft;
            // A negative titleLeft centres the title over the full width; zero or more is its left
            // edge. The title is 320 * 1.6 = 512 twips high, so what follows starts at 572.
            const double left = std::max(0, layout.titleLeft);
            title.rect = QRectF(left, 0, size.width() - left, TitleFontSize * 1.6);
            page.append(title);
            y = title.rect.height() + SectionGap;
        }
        if (!layout.pageHeader.isEmpty()) {
            place(layoutBand(layout.pageHeader, nullptr, -1, Section::PageHeader));
            y += SectionGap;
        }
    };

    // A band taller than a page (the one-record reports list a hundred menu
    // items) cannot stay whole: it continues on the next page between two
    // of its lines.
    const auto placeSplit = [&](Band band) {
        std::stable_sort(band.items.begin(), band.items.end(),
            [](const Item &a, const Item &b) { return a.rect.top() < b.rect.top(); });
        // consumed is how much of the band earlier pages took, and base is where that point falls
        // on this page. In landscape, 10800 high, with base 600, an item at 10200 and 250 high
        // would end at 11050, so a page starts. If its headers end at 400, the item lands at 400
        // and one at 10450 lands at 650.
        double consumed = 0;
        double base = y;
        double bottom = y;
        for (Item item : band.items) {
            double top = base + item.rect.top() - consumed;
            // An item level with the start of the current part is not moved again, so a text and
            // its frame stay together even when they are taller than the page.
            if (top + item.rect.height() > size.height() && item.rect.top() > consumed) {
                startPage(false);
                consumed = item.rect.top();
                base = y;
                bottom = y;
                top = base;
            }
            item.rect.moveTop(top);
            page.append(item);
            bottom = std::max(bottom, item.rect.bottom());
        }
        y = bottom;
    };

    startPage(true);
    // Only the first page carries the title, so this is the least room a page offers. A band
    // higher than that room is split, whichever page it falls on.
    const double firstRowTop = y;
    for (int row = 0; row < table.rowCount(); ++row) {
        const Band band = detailBand(layout, table, row, size.width());
        if (band.height > size.height() - firstRowTop) {
            placeSplit(band);
        } else {
            if (pageHasRows && y + band.height > size.height())
                startPage(false);
            place(band);
        }
        pageHasRows = true;
    }
    if (!layout.reportFooter.isEmpty()) {
        const Band footer = layoutBand(layout.reportFooter, nullptr, -1, Section::ReportFooter);
        // If the footer starts a new page, y is set afresh there and this gap is dropped.
        y += SectionGap;
        if (y + footer.height > size.height())
            startPage(false);
        place(footer);
    }
    // The page in progress is stored last, so a table without rows still gives one page with its
    // headers.
    result.m_pages.append(page);
    return result;
}

ReportPages ReportPages::textLines(const QStringList &lines)
{
    ReportPages result;
    result.m_pageLayout = pageLayoutFor(QPageLayout::Portrait);
    const QSizeF size = printableSize(QPageLayout::Portrait);
    const QFontMetricsF metrics(fontOf(FontSize, false, true));
    const double lineHeight = metrics.lineSpacing();

    Page page;
    double y = 0;
    int lineNumber = 0;
    for (const QString &line : lines) {
        QString expanded;
        for (const QChar c : line) {
            // A tab fills up to the next multiple of 8: after "ab" it adds 6 spaces, and at column
            // 8 it adds a full 8.
            if (c == QLatin1Char('\t'))
                expanded += QString(8 - expanded.size() % 8, QLatin1Char(' '));
            else
                expanded += c;
        }
        // A line wider than the page goes on over the lines below it.
        const TextSize text = measure(expanded, size.width(), -FontSize, false);
        // An empty line still takes at least one line spacing, so blank lines in the text show as
        // gaps.
        const double height = std::max(lineHeight, text.height);
        // A line higher than a whole page stays at the top of its page, since moving it on would
        // only leave an empty page behind.
        if (y + height > size.height() && y > 0) {
            result.m_pages.append(page);
            page.clear();
            y = 0;
        }
        Item item;
        item.section = Section::Detail;
        // Counts the lines passed in, not the printed ones, so a wrapped line keeps one number.
        item.row = lineNumber++;
        item.text = expanded;
        item.fontSize = -FontSize; // negative: the fixed-pitch font
        item.wraps = text.lines > 1;
        item.rect = QRectF(0, y, size.width(), height);
        page.append(item);
        y += height;
    }
    result.m_pages.append(page);
    return result;
}

double ReportPages::textHeight(const Item &item)
{
    return item.text.isEmpty() ? 0 : measure(item.text, item.rect.width(), item.fontSize, item.bold).height;
}

QStringList ReportPages::texts(int pageIndex, Section section) const
{
    QStringList result;
    for (const Item &item : m_pages.at(pageIndex)) {
        if (item.kind == Item::Kind::Text && item.section == section)
            result.append(item.text);
    }
    return result;
}

QList<int> ReportPages::rowsOn(int pageIndex) const
{
    // A row has several items on a page but is listed once; a split row is listed on each page
    // that holds a part of it.
    QList<int> rows;
    for (const Item &item : m_pages.at(pageIndex)) {
        if (item.section == Section::Detail && item.row >= 0 && !rows.contains(item.row))
            rows.append(item.row);
    }
    return rows;
}

bool ReportPages::render(QPagedPaintDevice *device) const
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // Scales twips to device dots: at 600 dpi the factor is 600 / 1440, so 1440 twips cover 600
    // dots, one inch.
    const double sx = device->logicalDpiX() / 1440.0;
    const double sy = device->logicalDpiY() / 1440.0;
    QPen pen(Qt::black);
    pen.setWidthF(RulePen);
    for (int i = 0; i < m_pages.size(); ++i) {
        // begin() already opened the first page, so a new one is asked for only between pages.
        if (i > 0 && !device->newPage())
            return false;
        // scale() multiplies the current transform, so it is undone after each page; otherwise the
        // second page would be scaled twice.
        painter.save();
        painter.scale(sx, sy);
        painter.setPen(pen);
        for (const Item &item : m_pages.at(i)) {
            switch (item.kind) {
            case Item::Kind::Rule:
                // A horizontal rule has zero height and a vertical one zero width, so the line
                // between opposite corners draws both.
                painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
                break;
            case Item::Kind::Frame:
                painter.drawRect(item.rect);
                break;
            case Item::Kind::Text: {
                QTextLayout layout;
                layOutText(layout, item.text, fontOf(std::abs(item.fontSize), item.bold, item.fontSize < 0),
                    item.rect.width(), item.alignment);
                layout.draw(&painter, item.rect.topLeft());
                break;
            }
            }
        }
        painter.restore();
    }
    return painter.end();
}
