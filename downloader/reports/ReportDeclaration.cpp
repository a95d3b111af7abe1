/*
 * Turns a report declaration into a finished table and layout. build() first creates the table's
 * fields, then fills rows from each data group in turn, and last places headings and cells. A
 * column takes part in all three steps: its field name ties the table to the printed cell, and its
 * list of values is matched by position to the declaration's data groups.
 */
#include "ReportDeclaration.h"

#include "ReportContext.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"

#include <algorithm>
#include <stdexcept>

namespace
{

void appendField(ReportTable &table, const ReportColumn &column)
{
    table.appendField(column.field, column.kind, column.size, column.nullable);
}

void appendFields(ReportTable &table, const ReportDeclaration &report)
{
    if (report.fieldOrder.isEmpty()) {
        for (const ReportColumn &column : report.columns)
            appendField(table, column);
        return;
    }
    // A shorter list would leave a column without a field in the table, though appendRows() sets
    // values for the columns by name.
    if (report.fieldOrder.size() != report.columns.size())
        throw std::logic_error("a report's field order names other fields than its columns");
    for (const QString &field : report.fieldOrder) {
        const auto column = std::find_if(report.columns.cbegin(), report.columns.cend(),
            [&field](const ReportColumn &c) { return c.field.compare(field, Qt::CaseInsensitive) == 0; });
        if (column == report.columns.cend())
            throw std::logic_error("a report's field order names a field without a column");
        appendField(table, *column);
    }
}

void appendRows(ReportTable &table, const ReportDeclaration &report, ReportContext &context)
{
    for (qsizetype group = 0; group < report.rows.size(); ++group) {
        const ReportDeclaration::Rows &rows = report.rows.at(group);
        RecordSet *source = rows.group(*context.dataSource());
        // The hook runs even when the group has no record set, so it must accept null. It comes
        // before the count is read, so a filter or sort it applies decides which rows are seen.
        if (rows.before)
            rows.before(source, context);
        if (!source || source->recordCount() == 0)
            continue;
        // The filter and value functions run in the middle of this walk, so they must not move or
        // refilter the same record set.
        for (source->moveFirst(); !source->isEOF(); source->moveNext()) {
            if (rows.accepts && !rows.accepts(*source, context))
                continue;
            table.addRow();
            for (const ReportColumn &column : report.columns) {
                // A column may have fewer values than there are groups; with one value and two
                // groups, its cell is left unset in the second group's rows.
                if (group < column.values.size() && column.values.at(group))
                    table.setValue(column.field, column.values.at(group)(*source, context));
            }
        }
    }
    // Counts the rows added by all groups together, so rows that were all rejected also count as
    // an empty report.
    if (table.rowCount() == 0 && report.whenEmpty)
        report.whenEmpty(table);
}

ReportCell fieldCell(const ReportColumn &column, int left, int top)
{
    ReportCell cell = ReportCell::field(column.field, left, top, column.width, column.height);
    cell.alignment = column.alignment;
    cell.grows = column.grows;
    cell.framed = column.framed;
    cell.compact = column.compact;
    return cell;
}

void layColumns(ReportLayout &layout, const ReportDeclaration &report)
{
    if (report.design == ReportDeclaration::Design::Placed) {
        layout.pageHeader = report.pageHeader;
        for (const ReportColumn &column : report.columns) {
            // A column left at the default -1 is not printed here, but its field is still in the
            // table for other cells to use.
            if (column.left >= 0)
                layout.detail.append(fieldCell(column, column.left, column.top));
        }
        return;
    }
    const ReportDeclaration::SideBySide &style = report.sideBySide;
    int left = 0;
    for (const ReportColumn &column : report.columns) {
        // A column without a caption takes no width, so the next one moves into its place.
        if (column.caption.isEmpty())
            continue;
        ReportCell heading
            = ReportCell::label(column.caption, left, style.headingTop, column.width, style.headingHeight);
        heading.bold = true;
        heading.grows = true; // a long heading wraps rather than being cut
        heading.alignment = style.headingAlignment.value_or(column.alignment);
        layout.pageHeader.append(heading);
        layout.detail.append(fieldCell(column, left, 0));
        // With widths 1000 and 500 and a gap of 100, the columns start at 0 and 1100 and this ends
        // at 1700, the last gap included; the rule below is given that value.
        left += column.width + style.gap;
    }
    layout.pageHeader.append(report.pageHeader);
    layout.pageHeader.append(ReportCell::rule(0, style.ruleTop, left));
}

} // namespace

BuiltReport ReportDeclaration::build(ReportContext &context) const
{
    BuiltReport report;
    // The fields must exist before appendRows() stores values in them.
    appendFields(report.table, *this);
    appendRows(report.table, *this, context);

    ReportLayout &l = report.layout;
    l.caption = context.caption(caption);
    l.title = title;
    l.titleLeft = titleLeft;
    l.orientation = orientation;
    // Must come before the extra detail cells are appended, so that those follow the column cells
    // in the list.
    layColumns(l, *this);
    l.detail.append(detailAfter);
    l.reportFooter = reportFooter;
    l.detailRuleBelow = detailRuleBelow;
    l.detailRuleAbove = detailRuleAbove;
    l.detailVerticalRules = detailVerticalRules;
    return report;
}
