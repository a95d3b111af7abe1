#include "AlarmPriorityGroup.h"

#include "BatchBuilder.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblEventAlarmPriority");
const QStringList kKey { QStringLiteral("PartitionNumber"), QStringLiteral("SpecificType") };

QByteArray head(int partition, int specific)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(11))
        .append(char(0))
        .append(char(partition))
        .append(char(specific));
}
} // namespace

bool AlarmPriorityGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, kKey))
        return false;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int s = 0; s < kSpecificTypes; ++s)
            builder.add(head(p, s), ReplyLength(0x2F, 11));
    }
    builder.finish();
    return true;
}

bool AlarmPriorityGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        const int p = r.index[0];
        const int s = r.index[1];
        const uint8_t priority = r.data[0];
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
            { QStringLiteral("PartitionNumber"), p }, { QStringLiteral("SpecificType"), s },
            { QStringLiteral("NotAbortable"), (priority >> 6) & 1 },
            { QStringLiteral("ReportingDelay"), (priority >> 4) & 3 },
            { QStringLiteral("Priority"), priority & 0x0F } };
        m_notes.appendTo(row, { p, s });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool AlarmPriorityGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Refused, QStringList { QStringLiteral("AccountId") } + kKey);
    if (!rows)
        return false;
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int s = 0; s < kSpecificTypes; ++s) {
            if (rows->isEOF() || RowValues::number(*rows, kKey[0]) != p
                || RowValues::number(*rows, kKey[1]) != s) {
                Log(QStringLiteral("Missing Data in tblEventAlarmPriority Table For Current Account"));
                return false;
            }
            int priority = RowValues::flag(*rows, QStringLiteral("NotAbortable")) ? 0x40 : 0;
            priority |= (RowValues::number(*rows, QStringLiteral("ReportingDelay")) & 3) << 4;
            priority |= RowValues::number(*rows, QStringLiteral("Priority")) & 0x0F;
            builder.add(head(p, s).append(char(1)).append(char(priority)));
            rows->moveNext();
        }
    }
    builder.finish();
    return true;
}

QString AlarmPriorityGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Alarm Mask Data From Panel");
}

QString AlarmPriorityGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Alarm Mask Data To Panel");
}
