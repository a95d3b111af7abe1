/*
 * Lays out the alarm priority table for RecordGroup, with specific types 0 to 38 in each
 * partition.
 */
#include "AlarmPriorityGroup.h"

namespace
{
RecordLayout alarmPriorities()
{
    RecordLayout l;
    l.table = QStringLiteral("tblEventAlarmPriority");
    l.id = 11;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("SpecificType") };
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
        { 1, IndexBound::fixed(0), IndexBound::fixed(AlarmPriorityGroup::kSpecificTypes - 1) } } };
    // Each entry names a column, its shift and its mask within one byte: 0x5A splits into
    // NotAbortable 1, ReportingDelay 1 and Priority 10.
    l.fields = { RecordField::bits(1,
        { { QStringLiteral("NotAbortable"), 6, 1, true }, { QStringLiteral("ReportingDelay"), 4, 3, false },
            { QStringLiteral("Priority"), 0, 0x0F, false } }) };
    l.replyLength = 8;
    l.download = RecordLayout::Download::Complete;
    l.uploadTitle = QStringLiteral("Uploading Alarm Mask Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Alarm Mask Data To Panel");
    return l;
}
} // namespace

AlarmPriorityGroup::AlarmPriorityGroup()
    : RecordGroup(alarmPriorities())
{
}
