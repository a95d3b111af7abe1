/*
 * Describes the event mask table to RecordGroup as a nested key of partition, general type and
 * specific type, in which the innermost bound depends on the general type. Derived classes hand
 * their own counts to the protected constructor, so the revisions differ in that array alone. The
 * default counts give 94 system masks and 264 masks for each partition.
 */
#include "EventMaskGroup.h"

namespace
{
// The rule for the innermost level turns a count into a last number: general type 18 with 5
// specific types runs from 0 to 4. It captures the counts by value because the layout outlives
// this call.
RecordLayout eventMasks(const EventMaskGroup::SpecificTypeCounts &counts)
{
    RecordLayout l;
    l.table = QStringLiteral("tblEventReportingMask");
    l.id = 10;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("GeneralType"),
        QStringLiteral("SpecificType") };
    // The specific types of the general type just before.
    const IndexBound lastSpecific = IndexBound::rule(
        [counts](const PanelLimits &, const QList<int> &outer) { return counts[size_t(outer.last())] - 1; });
    // System events under partition 0 first, then each partition's.
    l.segments = { { { 1, IndexBound::fixed(0), IndexBound::fixed(0) },
                       { 1, IndexBound::fixed(15), IndexBound::fixed(19) },
                       { 1, IndexBound::fixed(0), lastSpecific } },
        { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
            { 1, IndexBound::fixed(1), IndexBound::fixed(14) }, { 1, IndexBound::fixed(0), lastSpecific } } };
    // The mask byte's bits; bit 1 carries nothing.
    l.fields = { RecordField::bits(1,
        { { QStringLiteral("Report2Phone1"), 7, 1, true }, { QStringLiteral("Report2Phone2"), 6, 1, true },
            { QStringLiteral("Print"), 5, 1, true }, { QStringLiteral("StoreInHistoryBuffer"), 4, 1, true },
            { QStringLiteral("Report2Pager"), 3, 1, true }, { QStringLiteral("Report2Buddy"), 2, 1, true },
            { QStringLiteral("HighPriority"), 0, 1, true } }) };
    l.replyLength = 8;
    l.download = RecordLayout::Download::Complete;
    l.uploadTitle = QStringLiteral("Uploading Event Mask Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Event Mask Data To Panel");
    return l;
}
} // namespace

EventMaskGroup::EventMaskGroup()
    : EventMaskGroup({ 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 15, 16, 34, 34, 16, 5, 5 })
{
}

EventMaskGroup::EventMaskGroup(const SpecificTypeCounts &counts)
    : RecordGroup(eventMasks(counts))
{
}

// Unpacks the slot keys by position, in the order of the key columns, so a change of that order
// must be made here too.
QList<EventMaskGroup::Event> EventMaskGroup::events() const
{
    QList<Event> list;
    for (const QList<int> &key : allSlots())
        list.append({ key.at(0), key.at(1), key.at(2) });
    return list;
}
