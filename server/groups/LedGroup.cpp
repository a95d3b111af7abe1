/*
 * Describes the LED record as data for the base class: one index segment, a custom field of three
 * bytes for the module id and six byte fields, together the 9 bytes of checkedLength. The custom
 * field converts the stored text through moduleIdBytes().
 */
#include "LedGroup.h"

#include "RowValues.h"

namespace
{
RecordLayout leds()
{
    RecordLayout l;
    l.table = QStringLiteral("tblLED");
    l.id = 0x1B;
    l.keyColumns = QStringList { QStringLiteral("LEDindex") };
    l.segments = { { { 2, IndexBound::fixed(1), IndexBound::count(PanelLimits::Leds) } } };
    RecordField module;
    module.kind = RecordField::Kind::Custom;
    module.width = 3;
    module.column = QStringLiteral("LEDModuleID");
    module.encode = [](const RecordSet &row) {
        return LedGroup::moduleIdBytes(RowValues::text(row, QStringLiteral("LEDModuleID")));
    };
    l.fields = QList<RecordField> { module }
        + RecordField::bytes(
            { QStringLiteral("LEDNumber"), QStringLiteral("LEDFunction"), QStringLiteral("LEDData1"),
                QStringLiteral("LEDData2"), QStringLiteral("LEDData3"), QStringLiteral("LEDData4") });
    l.replyLength = 15;
    l.lengthCheck = RecordLayout::LengthCheck::Exactly;
    l.checkedLength = 9;
    l.lengthName = QStringLiteral("LED");
    l.uploadTitle = QStringLiteral("Uploading LED Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading LED Data To Panel");
    return l;
}
} // namespace

LedGroup::LedGroup()
    : RecordGroup(leds())
{
}

// The stop holds for all later pairs, so the result is three bytes whatever the text's length.
// "1A2" gives 1A 02 00, since a lone digit becomes the low half of its byte; "1G23" gives 01 00
// 00.
QByteArray LedGroup::moduleIdBytes(const QString &text)
{
    const auto hexValue = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        return -1;
    };
    QByteArray bytes;
    qsizetype pos = 0;
    bool stopped = false;
    for (int pair = 0; pair < 3; ++pair) {
        int value = 0;
        for (int digit = 0; digit < 2 && !stopped; ++digit) {
            // The end of the text counts as a non-digit, which also keeps at() within bounds.
            const int v = pos < text.size() ? hexValue(text.at(pos)) : -1;
            if (v < 0) {
                stopped = true;
                break;
            }
            value = value * 16 + v;
            ++pos;
        }
        bytes.append(char(value));
    }
    return bytes;
}
