/*
 * Describes tblAuthorityLevels as a RecordLayout and leaves the reads, parsing and writes to
 * RecordGroup.
 */
#include "ProgAuthorityGroup.h"

namespace
{
RecordLayout authorityLevels()
{
    RecordLayout l;
    l.table = QStringLiteral("tblAuthorityLevels");
    l.id = 0x0D;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("AuthorityLevel") };
    // One slot for each pair of partition and level 1 to 8, so a panel with 4 partitions has 32
    // slots.
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
        { 1, IndexBound::fixed(1), IndexBound::fixed(8) } } };
    // The permission bits: byte 0 bits 0 to 7, then byte 1 bits 0 to 2.
    l.fields = { RecordField::flags(2,
        { QStringLiteral("RemoteAccess"), QStringLiteral("Level1Arming"), QStringLiteral("Level2Arming"),
            QStringLiteral("Level3Arming"), QStringLiteral("Level4Arming"), QStringLiteral("Level5Arming"),
            QStringLiteral("StandardSensorBypass"), QStringLiteral("CriticalSensorBypass"),
            QStringLiteral("SensorTest"), QStringLiteral("PhoneTest"),
            QStringLiteral("ScheduleMenuAccess") }) };
    // The reply length is the room planned for a read, while checkedLength is what the two flag
    // bytes need: one data byte is refused, and bytes after the second are ignored. With data 41
    // 01 the value is 0x0141, which sets RemoteAccess, StandardSensorBypass and SensorTest.
    l.replyLength = 8;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    l.checkedLength = 2;
    l.lengthName = QStringLiteral("Access");
    l.download = RecordLayout::Download::Complete;
    l.uploadTitle = QStringLiteral("Uploading Programmable Authority Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Programmable Authority Data To Panel");
    return l;
}
} // namespace

ProgAuthorityGroup::ProgAuthorityGroup()
    : RecordGroup(authorityLevels())
{
}
