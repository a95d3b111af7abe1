/*
 * Describes the access-code table to RecordGroup as a single RecordLayout, which the constructor
 * hands over; the class adds no transfer code of its own.
 */
#include "AccessCodeGroup.h"

#include "RowValues.h"

namespace
{
RecordLayout accessCodes()
{
    RecordLayout l;
    l.table = QStringLiteral("tblAccess");
    l.id = 2;
    l.keyColumns = QStringList { QStringLiteral("Id") };
    // Slots count from 0, hence the -1: a panel with 128 codes uses 0 to 127.
    l.segments = { { { 2, IndexBound::fixed(0), IndexBound::count(PanelLimits::AccessCodes, -1) } } };
    // Bytes 0 to 3, then the digits; stored in the table's order.
    const auto at = [](RecordField field, int byte) {
        field.at = byte;
        return field;
    };
    l.fields = { at(RecordField::byte(QStringLiteral("PartitionNumber")), 0),
        at(RecordField::text(QStringLiteral("CodeDigits")), 4),
        at(RecordField::byte(QStringLiteral("Authority")), 3),
        at(RecordField::byte(QStringLiteral("LimitingType")), 1),
        at(RecordField::byte(QStringLiteral("Limit")), 2) };
    // A code is sent only with four to six digits.
    l.writable = [](const RecordSet &row) {
        // The length alone decides, counted in Latin-1 bytes: "123" keeps its row from being sent,
        // "1234" lets it through.
        const qsizetype digits = RowValues::text(row, QStringLiteral("CodeDigits")).toLatin1().size();
        return digits >= 4 && digits <= 6;
    };
    l.replyLength = 16;
    l.text = RecordLayout::Text { 6, QStringLiteral("UserText"), 26, 40, false };
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    // Four leading bytes plus the four digits of the shortest code that may be sent.
    l.checkedLength = 8;
    l.lengthName = QStringLiteral("Access");
    l.pairing = RecordLayout::Pairing::OneRowPerSlot;
    l.uploadTitle = QStringLiteral("Uploading Access Code Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Access Code Data To Panel");
    return l;
}
} // namespace

AccessCodeGroup::AccessCodeGroup()
    : RecordGroup(accessCodes())
{
}
