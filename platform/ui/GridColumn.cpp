#include "GridColumn.h"

GridColumn GridColumn::text(const QString &caption, const QString &field, int maxLength)
{
    GridColumn c;
    c.caption = caption;
    c.field = field;
    c.kind = Kind::Text;
    c.maxLength = maxLength;
    return c;
}

GridColumn GridColumn::number(const QString &caption, const QString &field)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::Number;
    return c;
}

GridColumn GridColumn::checkBox(const QString &caption, const QString &field)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::CheckBox;
    return c;
}

GridColumn GridColumn::valueList(const QString &caption, const QString &field, const QList<GridValueItem> &items)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::ValueList;
    c.items = items;
    return c;
}

GridColumn GridColumn::popupList(const QString &caption, const QString &field, const QList<GridValueItem> &items)
{
    GridColumn c = valueList(caption, field, items);
    c.kind = Kind::PopupList;
    return c;
}

GridColumn GridColumn::descriptorText(const QString &caption, const QString &field, DisplayFunction display,
                                      ParseFunction parse)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::DescriptorText;
    c.display = std::move(display);
    c.parse = std::move(parse);
    return c;
}

GridColumn GridColumn::hexDeviceId(const QString &caption, const QString &field)
{
    GridColumn c = text(caption, field, 8);
    c.kind = Kind::HexDeviceId;
    return c;
}

static bool sameCode(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false, okB = false;
    const qlonglong na = a.toLongLong(&okA);
    const qlonglong nb = b.toLongLong(&okB);
    if (okA && okB)
        return na == nb;
    return a.toString() == b.toString();
}

QString GridColumn::displayText(const QVariant &stored) const
{
    if (display)
        return display(stored);
    switch (kind) {
    case Kind::CheckBox:
        return {};
    case Kind::ValueList:
        for (const GridValueItem &item : items) {
            if (sameCode(item.value, stored))
                return item.text;
        }
        return stored.toString();
    case Kind::HexDeviceId:
        return DeviceId::displayFromHex(stored.toString());
    default:
        return stored.isNull() ? QString() : stored.toString();
    }
}

std::optional<QVariant> GridColumn::storedValue(const QVariant &edited, QString *error) const
{
    if (parse)
        return parse(edited.toString(), error);
    switch (kind) {
    case Kind::CheckBox:
        return QVariant(edited.toBool() ? -1 : 0);
    case Kind::Number: {
        const QString t = edited.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("'%1' is not a number.").arg(t);
            return std::nullopt;
        }
        return QVariant(n);
    }
    case Kind::ValueList:
    case Kind::PopupList:
        for (const GridValueItem &item : items) {
            if (sameCode(item.value, edited))
                return item.value;
        }
        // A typed text may name an entry.
        for (const GridValueItem &item : items) {
            if (item.text == edited.toString())
                return item.value;
        }
        if (error)
            *error = QStringLiteral("'%1' is not in the list.").arg(edited.toString());
        return std::nullopt;
    case Kind::HexDeviceId: {
        const QString t = edited.toString();
        if (t.isEmpty())
            return QVariant();
        if (auto hex = DeviceId::hexFromDecimal(t))
            return QVariant(*hex);
        if (error)
            *error = DeviceId::rangeMessage();
        return std::nullopt;
    }
    case Kind::Text:
    case Kind::DescriptorText:
        break;
    }
    const QString t = edited.toString();
    if (maxLength > 0 && t.size() > maxLength) {
        if (error)
            *error = QStringLiteral("At most %1 characters are allowed.").arg(maxLength);
        return std::nullopt;
    }
    return QVariant(t);
}

namespace DeviceId {

QString displayFromHex(const QString &hex)
{
    bool ok = false;
    const qlonglong n = hex.toLongLong(&ok, 16);
    if (!ok || hex.isEmpty())
        return hex;
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

std::optional<QString> hexFromDecimal(const QString &decimal)
{
    if (decimal.isEmpty() || decimal.size() > 8)
        return std::nullopt;
    for (QChar c : decimal) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qlonglong n = decimal.toLongLong();
    if (n < Minimum || n > Maximum)
        return std::nullopt;
    return QStringLiteral("%1").arg(n, 6, 16, QLatin1Char('0')).toUpper();
}

QString rangeMessage()
{
    return QStringLiteral("Valid ID's are between 256 and 16777215.");
}

} // namespace DeviceId
