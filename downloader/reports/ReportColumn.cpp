/*
 * Makes the small functions a report column keeps as its value sources. Nothing is read when they
 * are made; each runs later, once per accepted row, on the row and context it is then given.
 */
#include "ReportColumn.h"

#include "ReportContext.h"
#include "SourceRows.h"

namespace ColumnValue
{

ReportColumn::Value stored(const char *column)
{
    // The lambda keeps the pointer, not a copy of the name, so the name must outlive the column,
    // as a string literal does.
    return [column](const RecordSet &row, ReportContext &) { return SourceRows::valueOf(row, column); };
}

ReportColumn::Value numberText(const char *column)
{
    return [column](const RecordSet &row, ReportContext &) { return SourceRows::numberText(row, column); };
}

ReportColumn::Value decoded(const char *column, std::function<QVariant(int)> decode)
{
    return [column, decode = std::move(decode)](
               const RecordSet &row, ReportContext &) { return SourceRows::decoded(row, column, decode); };
}

ReportColumn::Value orEmpty(const char *column)
{
    return [column](const RecordSet &row, ReportContext &) {
        return SourceRows::orEmpty(SourceRows::valueOf(row, column));
    };
}

ReportColumn::Value panelText(const char *column)
{
    return [column](const RecordSet &row, ReportContext &context) {
        return QVariant(context.decode(SourceRows::valueOf(row, column)));
    };
}

ReportColumn::Value fixed(const QVariant &value)
{
    return [value](const RecordSet &, ReportContext &) { return value; };
}

ReportColumn::Value empty()
{
    return fixed(QString(QLatin1String("")));
}

} // namespace ColumnValue
