#include "EventMaskGroup.h"

#include "BatchBuilder.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblEventReportingMask");
const QStringList kKey { QStringLiteral("PartitionNumber"), QStringLiteral("GeneralType"),
    QStringLiteral("SpecificType") };

// The mask byte's bits and their columns; bit 1 carries nothing.
struct MaskBit {
    int bit;
    const char *column;
};
const MaskBit kBits[] = { { 7, "Report2Phone1" }, { 6, "Report2Phone2" }, { 5, "Print" },
    { 4, "StoreInHistoryBuffer" }, { 3, "Report2Pager" }, { 2, "Report2Buddy" }, { 0, "HighPriority" } };

QByteArray head(const EventMaskGroup::Event &e)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(10))
        .append(char(0))
        .append(char(e.partition))
        .append(char(e.general))
        .append(char(e.specific));
}
} // namespace

void EventMaskGroup::FillSpecificTypeCounts()
{
    SpecificTypeCounts = { 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 15, 16, 34, 34, 16, 5, 5 };
}

QList<EventMaskGroup::Event> EventMaskGroup::events()
{
    FillSpecificTypeCounts();
    QList<Event> list;
    for (int g = 15; g <= 19; ++g) {
        for (int s = 0; s < SpecificTypeCounts[size_t(g)]; ++s)
            list.append({ 0, g, s });
    }
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int g = 1; g <= 14; ++g) {
            for (int s = 0; s < SpecificTypeCounts[size_t(g)]; ++s)
                list.append({ p, g, s });
        }
    }
    return list;
}

bool EventMaskGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, kKey))
        return false;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    for (const Event &e : events())
        builder.add(head(e), ReplyLength(0x2F, 10));
    builder.finish();
    return true;
}

bool EventMaskGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        const int p = r.index[0];
        const int g = r.index[1];
        const int s = r.index[2];
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) }, { kKey[0], p },
            { kKey[1], g }, { kKey[2], s } };
        for (const MaskBit &b : kBits)
            row.append({ QString::fromLatin1(b.column), (r.data[0] >> b.bit) & 1 });
        m_notes.appendTo(row, { p, g, s });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool EventMaskGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Refused, QStringList { QStringLiteral("AccountId") } + kKey);
    if (!rows)
        return false;
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    for (const Event &e : events()) {
        if (rows->isEOF() || RowValues::number(*rows, kKey[0]) != e.partition
            || RowValues::number(*rows, kKey[1]) != e.general
            || RowValues::number(*rows, kKey[2]) != e.specific) {
            Log(QStringLiteral("Missing Data in tblEventReportingMask Table For Current Account"));
            return false;
        }
        int mask = 0;
        for (const MaskBit &b : kBits) {
            if (RowValues::flag(*rows, QString::fromLatin1(b.column)))
                mask |= 1 << b.bit;
        }
        builder.add(head(e).append(char(1)).append(char(mask)));
        rows->moveNext();
    }
    builder.finish();
    return true;
}

QString EventMaskGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Event Mask Data From Panel");
}

QString EventMaskGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Event Mask Data To Panel");
}
