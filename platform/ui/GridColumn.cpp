/*
 * Describes grid columns and converts values in both directions between a record's field and the
 * cell that shows it. The factories other than text() start from text() or valueList() and then
 * change the kind and what goes with it. On the way out displayText() turns a stored value into
 * text; on the way back storedValue() runs the typedText hook, and convertedValue() makes the
 * value to store. The display and parse hooks, where set, take the place of the rules of the
 * column's kind. An empty optional refuses an edit, whereas an optional holding a null QVariant
 * accepts it as Null.
 */
#include "GridColumn.h"

#include <QDateTime>
#include <QLocale>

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

GridColumn GridColumn::valueList(
    const QString &caption, const QString &field, const QList<GridValueItem> &items)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::ValueList;
    c.items = items;
    return c;
}

GridColumn GridColumn::popupList(
    const QString &caption, const QString &field, const QList<GridValueItem> &items)
{
    // displayText() has no case for this kind, so the cell shows the stored value itself; the
    // items only limit what convertedValue() accepts.
    GridColumn c = valueList(caption, field, items);
    c.kind = Kind::PopupList;
    return c;
}

GridColumn GridColumn::descriptorText(
    const QString &caption, const QString &field, DisplayFunction display, ParseFunction parse)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::DescriptorText;
    c.display = std::move(display);
    c.parse = std::move(parse);
    return c;
}

GridColumn GridColumn::hexDeviceId(const QString &caption, const QString &field)
{
    // The limit of 8 counts the decimal digits typed, not the 6 hex digits stored.
    // convertedValue() leaves this kind before its own length check, and hexFromDecimal() tests
    // the length instead.
    GridColumn c = text(caption, field, 8);
    c.kind = Kind::HexDeviceId;
    return c;
}

GridColumn GridColumn::date(const QString &caption, const QString &field)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::Date;
    return c;
}

GridColumn GridColumn::time(const QString &caption, const QString &field)
{
    GridColumn c = text(caption, field);
    c.kind = Kind::Time;
    return c;
}

// Codes are compared as numbers when both convert, so an integer 1 matches the text "01";
// otherwise their texts must be identical. Null matches only Null, so it never passes for a code 0
// or an empty text.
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

// The first match wins where codes repeat. The pointer leads into items and is valid only until
// that list is changed or the column is destroyed.
const GridValueItem *GridColumn::itemFor(const QVariant &stored) const
{
    for (const GridValueItem &item : items) {
        if (sameCode(item.value, stored))
            return &item;
    }
    return nullptr;
}

QString GridColumn::timeText(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    QTime time = stored.toTime();
    if (!time.isValid())
        time = stored.toDateTime().time();
    // The C locale keeps the text the same whatever the operator's regional settings: 14:05 gives
    // "2:05 PM".
    return time.isValid() ? QLocale::c().toString(time, QStringLiteral("h:mm AP")) : QString();
}

QString GridColumn::displayText(const QVariant &stored) const
{
    if (display)
        return display(stored);
    switch (kind) {
    case Kind::CheckBox:
        return {};
    case Kind::ValueList:
    case Kind::Options:
        // Looked up before the Null test, so an entry whose code is Null can give a Null field its
        // text.
        if (const GridValueItem *item = itemFor(stored))
            return item->text;
        if (stored.isNull())
            return {};
        // For a stored 7 in a list of 1 and 2, KeepShown gives "7", ShowUnknown gives "Unknown"
        // and ShowNone gives nothing.
        switch (unoffered) {
        case Unoffered::ShowNone:
            return {};
        case Unoffered::ShowUnknown:
            return unknownText();
        case Unoffered::KeepShown:
            break;
        }
        return stored.toString();
    case Kind::Date: {
        const QDateTime dt = stored.toDateTime();
        return dt.isValid() ? QLocale::c().toString(dt.date(), QStringLiteral("M/d/yyyy")) : QString();
    }
    case Kind::Time:
        return timeText(stored);
    case Kind::HexDeviceId:
        return DeviceId::displayFromHex(stored.toString());
    default:
        return stored.isNull() ? QString() : stored.toString();
    }
}

std::optional<QVariant> GridColumn::storedValue(const QVariant &edited, QString *error) const
{
    QVariant value = edited;
    // Only typed text and Null reach the hook, Null as an empty text; a code, tick or date set by
    // an editor skips it. The hook is handed the caller's error pointer as it is, which is nullptr
    // by default.
    if (typedText && (edited.typeId() == QMetaType::QString || edited.isNull())) {
        const std::optional<QString> corrected = typedText(edited.toString(), error);
        if (!corrected)
            return std::nullopt;
        value = *corrected;
    }
    return convertedValue(value, error);
}

std::optional<QVariant> GridColumn::convertedValue(const QVariant &edited, QString *error) const
{
    // A parse hook decides alone: neither the kind's rules nor maxLength are applied after it.
    if (parse)
        return parse(edited.toString(), error);
    switch (kind) {
    case Kind::CheckBox:
        return QVariant(edited.toBool() ? -1 : 0);
    case Kind::Number: {
        const QString t = edited.toString().trimmed();
        // An emptied number cell is stored as Null, not as 0.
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
    case Kind::Date: {
        if (edited.isNull() || edited.toString().isEmpty())
            return QVariant();
        // A bare date becomes the first moment of that day, so the field gets a date-time here
        // too.
        if (edited.typeId() == QMetaType::QDate)
            return QVariant(edited.toDate().startOfDay());
        const QDateTime dt = edited.toDateTime();
        if (dt.isValid())
            return QVariant(dt);
        if (error)
            *error = QStringLiteral("'%1' is not a date.").arg(edited.toString());
        return std::nullopt;
    }
    // An accepted time is put on one fixed day with its seconds dropped, so equal times of day are
    // stored as equal values.
    case Kind::Time: {
        if (edited.isNull()
            || (edited.typeId() == QMetaType::QString && edited.toString().trimmed().isEmpty())) {
            if (nullable)
                return QVariant();
            if (error)
                *error = QStringLiteral("A time is needed.");
            return std::nullopt;
        }
        QTime time = edited.typeId() == QMetaType::QTime ? edited.toTime() : QTime();
        if (edited.typeId() == QMetaType::QDateTime)
            time = edited.toDateTime().time();
        if (!time.isValid()) {
            // Upper case lets "2:30 pm" match the AM/PM formats, which are tried first. Without AM
            // or PM the hour runs from 0 to 23, so "2:30" is in the morning and "14:30" in the
            // afternoon.
            const QString t = edited.toString().trimmed().toUpper();
            for (const char *format : { "h:mm AP", "h:mmAP", "h:mm", "H:mm" }) {
                time = QLocale::c().toTime(t, QString::fromLatin1(format));
                if (time.isValid())
                    break;
            }
        }
        if (!time.isValid()) {
            if (error)
                *error = QStringLiteral("'%1' is not a time.").arg(edited.toString());
            return std::nullopt;
        }
        // Time columns hold a date-time of which hours and minutes count.
        return QVariant(QDateTime(QDate(1899, 12, 30), QTime(time.hour(), time.minute())));
    }
    case Kind::ValueList:
    case Kind::PopupList:
    case Kind::Options:
        // Codes are tried before texts, so a typed "2" picks the entry with code 2 even if another
        // entry reads "2". The entry's own value is returned, which keeps the type the list uses.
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
    // Only these two kinds go on to the length check below; a descriptor column gets here only
    // without a parse hook.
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

namespace DeviceId
{

QString displayFromHex(const QString &hex)
{
    bool ok = false;
    const qlonglong n = hex.toLongLong(&ok, 16);
    if (!ok || hex.isEmpty())
        return hex;
    // Eight digits are enough for the largest id, 16777215; smaller ones get leading zeros, so
    // "0003E8" becomes "00001000".
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

std::optional<QString> hexFromDecimal(const QString &decimal)
{
    // Leading zeros count towards the length, so a shown "00000300" can be typed back. Eight
    // digits also cannot overflow the conversion below.
    if (decimal.isEmpty() || decimal.size() > 8)
        return std::nullopt;
    // toLongLong() would also take a sign or surrounding spaces, so each character is tested
    // first.
    for (QChar c : decimal) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qlonglong n = decimal.toLongLong();
    if (n < Minimum || n > Maximum)
        return std::nullopt;
    // Maximum is FFFFFF in hex, so six digits hold every accepted id: 4096 gives "001000".
    return QStringLiteral("%1").arg(n, 6, 16, QLatin1Char('0')).toUpper();
}

QString rangeMessage()
{
    // The limits are written out in the text, so it must change together with Minimum and Maximum.
    return QStringLiteral("Valid ID's are between 256 and 16777215.");
}

} // namespace DeviceId
