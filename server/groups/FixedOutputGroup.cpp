/*
 * Lays out one record of five mapping bytes for each partition and output type 0 to 2, and leaves
 * the transfer itself to RecordGroup.
 */
#include "FixedOutputGroup.h"

namespace
{
RecordLayout fixedOutputs()
{
    RecordLayout l;
    l.table = QStringLiteral("tblFixedOutputs");
    l.id = 0x15;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("OutputType") };
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
        { 1, IndexBound::fixed(0), IndexBound::fixed(2) } } };
    // The column numbers start at 1, so the loop yields OutputMappingByte1 to OutputMappingByte5
    // in that order.
    for (int i = 1; i <= 5; ++i)
        l.fields.append(RecordField::byte(QStringLiteral("OutputMappingByte%1").arg(i)));
    l.replyLength = 11;
    l.oldRows = RecordLayout::OldRows::Cleared;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    l.checkedLength = 5;
    l.lengthName = QStringLiteral("Fixed Program");
    l.uploadTitle = QStringLiteral("Uploading Fixed Output Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Fixed Output Data To Panel");
    return l;
}
} // namespace

FixedOutputGroup::FixedOutputGroup()
    : RecordGroup(fixedOutputs())
{
}
