/*
 * Turns a declarative layout into slot keys, byte offsets and element heads. The factories build
 * the bounds and fields that a layout is put together from. slotsOf then resolves the bounds
 * against the panel's limits and yields one key per slot, and head encodes such a key as address
 * bytes. Keys and indexes are matched by position, so a key fits only the segment it was made
 * from.
 */
#include "RecordLayout.h"

IndexBound IndexBound::fixed(int value)
{
    return rule([value](const PanelLimits &, const QList<int> &) { return value; });
}

IndexBound IndexBound::count(PanelLimits::Word word, int offset)
{
    return rule(
        [word, offset](const PanelLimits &limits, const QList<int> &) { return limits.word(word) + offset; });
}

IndexBound IndexBound::rule(Rule rule)
{
    IndexBound bound;
    bound.m_rule = std::move(rule);
    return bound;
}

int IndexBound::value(const PanelLimits &limits, const QList<int> &outer) const
{
    // A default-built bound has no rule and counts as 0, since calling an empty std::function
    // would throw.
    return m_rule ? m_rule(limits, outer) : 0;
}

namespace
{
// A field of one column that is not cut into parts.
RecordField textual(RecordField::Kind kind, const QString &column, int width)
{
    RecordField field;
    field.kind = kind;
    field.width = width;
    field.column = column;
    return field;
}
} // namespace

QList<RecordField> RecordField::bytes(const QStringList &columns)
{
    QList<RecordField> list;
    for (const QString &column : columns)
        list.append(byte(column));
    return list;
}

RecordField RecordField::byte(const QString &column)
{
    return bits(1, { { column, 0, 0xFF, false } });
}

RecordField RecordField::flags(int width, const QStringList &columns)
{
    QList<Part> parts;
    // The list position is the bit number: the third column gets shift 2 and so adds 4 to the
    // number.
    for (int b = 0; b < columns.size(); ++b)
        parts.append({ columns.at(b), b, 1, true });
    return bits(width, parts);
}

RecordField RecordField::bits(int width, const QList<Part> &parts)
{
    RecordField field;
    field.width = width;
    field.parts = parts;
    return field;
}

RecordField RecordField::time(const QString &column)
{
    return textual(Kind::Time, column, 2);
}

RecordField RecordField::hexText(const QString &column, int width, int maxDigits)
{
    RecordField field = textual(Kind::HexText, column, width);
    field.maxDigits = maxDigits;
    return field;
}

RecordField RecordField::text(const QString &column)
{
    return textual(Kind::Text, column, -1);
}

namespace
{
void walk(const RecordSegment &indexes, const PanelLimits &limits, QList<int> &key, QList<QList<int>> &out)
{
    if (key.size() == indexes.size()) {
        out.append(key);
        return;
    }
    const RecordIndex &index = indexes.at(key.size());
    const int first = index.first.value(limits, key);
    const int last = index.last.value(limits, key);
    for (int v = first; v <= last; ++v) {
        key.append(v);
        walk(indexes, limits, key, out);
        key.removeLast();
    }
}
} // namespace

QList<int> RecordLayout::fieldOffsets() const
{
    QList<int> offsets;
    int next = 0;
    for (const RecordField &field : fields) {
        // An explicit position also moves the fields behind it: a field of width 2 placed at 4
        // puts the next one at 6.
        const int at = field.at >= 0 ? field.at : next;
        offsets.append(at);
        // The open-ended width -1 counts as 0, or it would pull the next offset back by one.
        next = at + qMax(field.width, 0);
    }
    return offsets;
}

QList<QList<int>> RecordLayout::slotsOf(int segment, const PanelLimits &limits) const
{
    QList<QList<int>> out;
    QList<int> key;
    walk(segments.at(segment), limits, key, out);
    return out;
}

QByteArray RecordLayout::head(int segment, const QList<int> &key) const
{
    QByteArray bytes;
    bytes.append(char(first)).append(char(id)).append(char(0));
    const RecordSegment &indexes = segments.at(segment);
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        // At width 2 the value 300 becomes 0x2C 0x01; higher bits than the width holds are
        // dropped.
        for (int b = 0; b < indexes.at(i).width; ++b)
            bytes.append(char((key.at(i) >> (8 * b)) & 0xFF));
    }
    return bytes;
}
