/*
 * Supplies the base class with the layout of a record keyed by partition and output number: one
 * type byte, with a text part described separately.
 */
#include "MenuOutputGroup.h"

namespace
{
RecordLayout menuOutputs()
{
    RecordLayout l;
    l.table = QStringLiteral("tblMenuOutputControl");
    l.id = 8;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("OutputNumber") };
    // The segments follow the order of keyColumns: partitions run from 1 to the panel's own count,
    // outputs from 1 to the fixed 40.
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
        { 1, IndexBound::fixed(1), IndexBound::fixed(MenuOutputGroup::kOutputs) } } };
    l.fields = { RecordField::byte(QStringLiteral("Type")) };
    l.replyLength = 7;
    l.text = RecordLayout::Text { 3, QStringLiteral("OutputText"), 22, 32, true };
    l.lengthName = QStringLiteral("Menu");
    l.uploadTitle = QStringLiteral("Uploading Menu Output Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Menu Output Data To Panel");
    return l;
}
} // namespace

MenuOutputGroup::MenuOutputGroup()
    : RecordGroup(menuOutputs())
{
}
