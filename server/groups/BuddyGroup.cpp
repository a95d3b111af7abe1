/*
 * Lays out the buddy table for RecordGroup, with the sensor number 1 to 4 as its key.
 */
#include "BuddyGroup.h"

namespace
{
RecordLayout buddies()
{
    RecordLayout l;
    l.table = QStringLiteral("tblBuddy");
    l.id = 0x10;
    l.keyColumns = QStringList { QStringLiteral("SensorNumber") };
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::fixed(4) } } };
    RecordField id = RecordField::hexText(QStringLiteral("SensorId"), 3, 6);
    id.reversed = true;
    l.fields = { RecordField::byte(QStringLiteral("PartitionNumber")), id };
    l.replyLength = 28;
    l.oldRows = RecordLayout::OldRows::Cleared;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    // One partition byte and the three id bytes; a shorter answer would leave the SensorId
    // incomplete.
    l.checkedLength = 4;
    l.lengthName = QStringLiteral("Buddy");
    // Nothing is written to the panel, so the layout needs no test for writable rows.
    l.download = RecordLayout::Download::None;
    // The four reads always travel together.
    l.reads = RecordLayout::Reads::OneBody;
    l.uploadTitle = QStringLiteral("Uploading Buddy Sensor Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading 'Buddy is Upload only'");
    return l;
}
} // namespace

BuddyGroup::BuddyGroup()
    : RecordGroup(buddies())
{
}
