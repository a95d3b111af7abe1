/*
 * Builds the RecordLayout of the action table for RecordGroup. The one value that varies is the
 * first access code with actions, which ActionGroup16 sets through the protected constructor.
 */
#include "ActionGroup.h"

namespace
{
RecordLayout actions(int firstCodeAfterPartitions)
{
    RecordLayout l;
    l.table = QStringLiteral("tblAction");
    l.id = 0x06;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("ObjectType"),
        QStringLiteral("ObjectNumber") };
    // Object type 0: each partition's menu outputs; 1: the access codes.
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
                       { 1, IndexBound::fixed(0), IndexBound::fixed(0) },
                       { 2, IndexBound::fixed(1), IndexBound::fixed(ActionGroup::kMenuOutputs) } },
        { { 1, IndexBound::fixed(0), IndexBound::fixed(0) },
            { 1, IndexBound::fixed(1), IndexBound::fixed(1) },
            { 2, IndexBound::count(PanelLimits::Partitions, firstCodeAfterPartitions),
                IndexBound::count(PanelLimits::AccessCodes, -1) } } };
    // A download writes the access codes first.
    l.downloadOrder = { 1, 0 };
    QStringList schedules;
    for (int s = 1; s <= 32; ++s)
        schedules.append(QStringLiteral("Schedule%1").arg(s));
    l.fields = { RecordField::flags(4, schedules) };
    // Thirty-two schedule flags fill four bytes, the least length accepted below.
    l.replyLength = 12;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    l.checkedLength = 4;
    l.lengthName = QStringLiteral("Action");
    l.uploadTitle = QStringLiteral("Uploading Action From Panel");
    l.downloadTitle = QStringLiteral("Downloading Action Data To Panel");
    return l;
}
} // namespace

ActionGroup::ActionGroup()
    : ActionGroup(1)
{
}

ActionGroup::ActionGroup(int firstCodeAfterPartitions)
    : RecordGroup(actions(firstCodeAfterPartitions))
{
}
