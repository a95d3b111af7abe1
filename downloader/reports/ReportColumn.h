#pragma once

#include "platform/ui/ReportTable.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>
#include <functional>

class RecordSet;
class ReportContext;

// One column of an account report, declared once: the field of the report's
// table, where its value comes from in each data group the report reads,
// and where it prints.
struct ReportColumn {
    // A cell's value from the current row of a data group.
    using Value = std::function<QVariant(const RecordSet &row, ReportContext &context)>;

    QString field;
    ReportTable::Kind kind = ReportTable::Kind::Text;
    int size = 0; // characters of a text field
    ReportTable::Nullable nullable = ReportTable::Nullable::No;
    // One per data group, in the report's order; a missing or empty one
    // leaves the cell Null.
    QList<Value> values;

    QString caption; // the heading; empty for a field the design places itself
    int width = 0; // twips
    Qt::Alignment alignment = Qt::AlignLeft;
    bool grows = false;
    bool framed = false;
    bool compact = false;
    // A design of placed cells gives the field's own place.
    int left = -1;
    int top = 0;
    int height = 285;

    static ReportColumn text(const QString &field, int size, Value value,
        ReportTable::Nullable nullable = ReportTable::Nullable::No)
    {
        ReportColumn column = of(field, ReportTable::Kind::Text, std::move(value));
        column.size = size;
        column.nullable = nullable;
        return column;
    }
    static ReportColumn integer(const QString &field, Value value)
    {
        return of(field, ReportTable::Kind::Integer, std::move(value));
    }
    static ReportColumn yesNo(const QString &field, Value value)
    {
        return of(field, ReportTable::Kind::YesNo, std::move(value));
    }
    static ReportColumn of(const QString &field, ReportTable::Kind kind, Value value)
    {
        ReportColumn column;
        column.field = field;
        column.kind = kind;
        column.values.append(std::move(value));
        return column;
    }

    // The value of the next data group's row.
    ReportColumn &orFrom(Value value)
    {
        values.append(std::move(value));
        return *this;
    }
    // A heading over the field, side by side with the other columns.
    ReportColumn &printed(const QString &heading, int twips, Qt::Alignment align = Qt::AlignLeft)
    {
        caption = heading;
        width = twips;
        alignment = align;
        return *this;
    }
    // Where a design of placed cells prints the field.
    ReportColumn &at(int leftTwips, int widthTwips, int heightTwips = 285)
    {
        left = leftTwips;
        width = widthTwips;
        height = heightTwips;
        return *this;
    }
    ReportColumn &growing()
    {
        grows = true;
        return *this;
    }
    ReportColumn &inFrame()
    {
        framed = true;
        return *this;
    }
    ReportColumn &compactYesNo()
    {
        compact = true;
        return *this;
    }
};

// The usual sources of a column's value.
namespace ColumnValue
{

// The row's own column of that name, as stored.
ReportColumn::Value stored(const char *column);
// The stored number as text; a Null stays Null.
ReportColumn::Value numberText(const char *column);
// The stored number decoded into its text; a Null stays Null.
ReportColumn::Value decoded(const char *column, std::function<QVariant(int)> decode);
// The stored value, an empty text for a Null.
ReportColumn::Value orEmpty(const char *column);
// The account's panel text decoded with the report's vocabulary.
ReportColumn::Value panelText(const char *column);
// The same value on every row.
ReportColumn::Value fixed(const QVariant &value);
// An empty text.
ReportColumn::Value empty();

} // namespace ColumnValue
