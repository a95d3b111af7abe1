/*
 * Lays out the bus-module texts for RecordGroup, device id first and text after it, both kept as
 * hexadecimal digits in the table.
 */
#include "BusModuleTextGroup.h"

#include "RowValues.h"

namespace
{
RecordLayout busModuleTexts()
{
    RecordLayout l;
    l.table = QStringLiteral("tblBusModuleText");
    l.first = 0x31;
    l.id = 0x02;
    l.keyColumns = QStringList { QStringLiteral("Index") };
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::BusTextIds) } } };
    l.fields = { RecordField::hexText(QStringLiteral("DeviceId"), 3, 6),
        RecordField::hexText(QStringLiteral("Text"), -1, 32) };
    // A text is sent only with its whole device id and one to sixteen bytes.
    l.writable = [](const RecordSet &row) {
        // Sizes count hexadecimal digits, two to a byte: six digits are the three id bytes, and 2
        // to 32 digits are the 1 to 16 text bytes.
        const QString id = RowValues::text(row, QStringLiteral("DeviceId"));
        const QString text = RowValues::text(row, QStringLiteral("Text"));
        return id.size() >= 6 && text.size() >= 2 && text.size() <= 32;
    };
    l.replyLength = 24;
    l.oldRows = RecordLayout::OldRows::Cleared;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    // Only the device id is required of an answer; a row whose text is empty is left out of
    // downloads.
    l.checkedLength = 3;
    l.lengthName = QStringLiteral("Bus");
    l.uploadTitle = QStringLiteral("Uploading Bus Module Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Bus Module Data To Panel");
    return l;
}
} // namespace

BusModuleTextGroup::BusModuleTextGroup()
    : RecordGroup(busModuleTexts())
{
}
