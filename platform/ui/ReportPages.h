#pragma once

#include "ReportLayout.h"

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class ReportTable;

// A report laid out on pages: every text and rule with its place in twips
// from the top-left corner of the page's printable area. Built once, then
// painted on a preview, a printer or a PDF writer alike, so what is checked
// in the model is what is printed.
class ReportPages
{
public:
    enum class Section { ReportHeader, PageHeader, Detail, ReportFooter };

    struct Item {
        enum class Kind { Text, Rule, Frame };
        Kind kind = Kind::Text;
        Section section = Section::Detail;
        int row = -1; // the table row of a detail item
        QRectF rect; // twips
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool bold = false;
        bool wraps = false;
        int fontSize = 0; // twips (20 per point)
    };
    using Page = QList<Item>;

    // Lays the table out by the layout: the report header on the first page,
    // the page header on every page, one detail band per row (a band never
    // split across pages: a band that does not fit starts the next page),
    // then the report footer.
    static ReportPages paginate(const ReportLayout &layout, const ReportTable &table);
    // Plain text lines in a fixed-pitch font, tabs expanded to 8 columns.
    static ReportPages textLines(const QStringList &lines);

    QPageLayout pageLayout() const { return m_pageLayout; }
    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int index) const { return m_pages.at(index); }
    const QList<Page> &pages() const { return m_pages; }
    // The texts of one page's items of a section, in placing order.
    QStringList texts(int page, Section section) const;
    // The table rows that have detail items on a page.
    QList<int> rowsOn(int page) const;

    // Paints every page on the device (a printer or PDF writer already set to
    // pageLayout()). False when painting could not start.
    bool render(QPagedPaintDevice *device) const;

    // The height an item's text takes, wrapped at the item's width, as it is
    // painted; never more than the item's height.
    static double textHeight(const Item &item);

    // Printable area of a page, twips.
    static QSizeF printableSize(QPageLayout::Orientation orientation);
    static QPageLayout pageLayoutFor(QPageLayout::Orientation orientation);

    static constexpr int FontSize = 150; // 7.5 pt: the designers' narrow columns
    static constexpr int TitleFontSize = 320; // 16 pt

private:
    QPageLayout m_pageLayout;
    QList<Page> m_pages;
};
