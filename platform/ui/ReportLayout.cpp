/*
 * Lays out a table report in one pass over the columns, placing each heading and its bound cell at
 * the same running left offset.
 */
#include "ReportLayout.h"

ReportLayout ReportLayout::table(const QString &caption, const QString &title, const QList<Column> &columns)
{
    ReportLayout layout;
    layout.caption = caption;
    layout.title = title;
    int left = 0;
    for (const Column &column : columns) {
        ReportCell heading = ReportCell::label(column.heading, left, 0, column.width);
        heading.bold = true;
        heading.grows = true; // a long heading wraps rather than being cut
        heading.alignment = column.alignment;
        layout.pageHeader.append(heading);
        ReportCell cell = ReportCell::field(column.field, left, 0, column.width);
        cell.alignment = column.alignment;
        cell.grows = column.grows;
        layout.detail.append(cell);
        // Leaves 60 twips between columns: widths 1000 and 500 start at 0 and 1060, and the rule
        // becomes 1620 wide.
        left += column.width + 60;
    }
    layout.pageHeader.append(ReportCell::rule(0, 300, left));
    return layout;
}
