/*
 * Lays out a month and a day for each holiday, keyed by partition, list and holiday number, and
 * leaves the transfer to RecordGroup.
 */
#include "HolidayGroup.h"

namespace
{
RecordLayout holidays()
{
    RecordLayout l;
    l.table = QStringLiteral("tblHoliday");
    l.id = 0x0C;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("ListNumber"),
        QStringLiteral("HolidayNumber") };
    // The three ranges stand in the order of the key columns. Each starts at 1 and ends at a panel
    // limit, so the number of records varies with the panel.
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
        { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::HolidayLists) },
        { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::HolidaysPerList) } } };
    l.fields = RecordField::bytes({ QStringLiteral("Month"), QStringLiteral("Day") });
    l.replyLength = 9;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    l.checkedLength = 2;
    l.lengthName = QStringLiteral("Holiday");
    l.uploadTitle = QStringLiteral("Uploading Holiday Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Holiday Data To Panel");
    return l;
}
} // namespace

HolidayGroup::HolidayGroup()
    : RecordGroup(holidays())
{
}
