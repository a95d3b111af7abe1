/*
 * Describes the schedule records as a layout and leaves the reading, storing and writing to
 * RecordGroup. The constructor's daylight choice is the one variation: it appends a byte field and
 * raises the checked data length and the reply length by one.
 */
#include "ScheduleGroup.h"

namespace
{
RecordLayout schedules(bool daylight)
{
    RecordLayout l;
    l.table = QStringLiteral("tblSchedule");
    l.id = 0x05;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("ScheduleNumber") };
    // The partition is the outer index and the schedule the inner one: 2 partitions with 8
    // schedules give 16 slots, (1,1) to (1,8) before (2,1).
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
        { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Schedules) } } };
    l.fields = {
        RecordField::flags(1,
            { QStringLiteral("ActiveMonday"), QStringLiteral("ActiveTuesday"),
                QStringLiteral("ActiveWednesday"), QStringLiteral("ActiveThursday"),
                QStringLiteral("ActiveFriday"), QStringLiteral("ActiveSaturday"),
                QStringLiteral("ActiveSunday") }),
        RecordField::time(QStringLiteral("OnTime")),
        RecordField::time(QStringLiteral("OffTime")),
        RecordField::byte(QStringLiteral("Duration")),
        RecordField::flags(1,
            { QStringLiteral("NormalSchedule"), QStringLiteral("HolidayASchedule"),
                QStringLiteral("HolidayBSchedule"), QStringLiteral("TemporarySchedule") }),
        RecordField::byte(QStringLiteral("ArmingType")),
        // Stored as the panel's byte, written as a flag.
        RecordField::bits(1, { { QStringLiteral("OpenCloseSchedule"), 0, 0xFF, true } }),
    };
    if (daylight)
        l.fields.append(RecordField::byte(QStringLiteral("DaylightSchedule")));
    // The field widths add up to 1 + 2 + 2 + 1 + 1 + 1 + 1 = 9. The length check is exact, so a
    // change to the fields must change this number too.
    const int length = daylight ? 10 : 9;
    // The 6 bytes around the data are three of header, two of index and the length byte.
    l.replyLength = 6 + length;
    l.lengthCheck = RecordLayout::LengthCheck::Exactly;
    l.checkedLength = length;
    l.lengthName = QStringLiteral("Schedule");
    l.uploadTitle = QStringLiteral("Uploading Schedule Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Schedule Data To Panel");
    return l;
}
} // namespace

ScheduleGroup::ScheduleGroup()
    : ScheduleGroup(Daylight::Absent)
{
}

ScheduleGroup::ScheduleGroup(Daylight daylight)
    : RecordGroup(schedules(daylight == Daylight::Present))
{
}
