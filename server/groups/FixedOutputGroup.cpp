#include "FixedOutputGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblFixedOutputs");
const QString kMapping = QStringLiteral("OutputMappingByte%1");

QByteArray head(int partition, int type)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(0x15))
        .append(char(0))
        .append(char(partition))
        .append(char(type));
}
} // namespace

bool FixedOutputGroup::BuildUploadRequests(BatchList &batches)
{
    queue(SqlStatements::deleteAccountRows(kTable, accountId()));
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int t = 0; t <= 2; ++t)
            builder.add(head(p, t), ReplyLength(0x2F, 0x15));
    }
    builder.finish();
    return true;
}

bool FixedOutputGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length < 5) {
            Log(QStringLiteral("Panel returned incorrect data length for Fixed Program Group."));
            return false;
        }
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
            { QStringLiteral("PartitionNumber"), int(r.index[0]) },
            { QStringLiteral("OutputType"), int(r.index[1]) } };
        for (int i = 0; i < 5; ++i)
            row.append({ kMapping.arg(i + 1), int(r.data[size_t(i)]) });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool FixedOutputGroup::BuildDownload(BatchList &batches)
{
    auto rows = openAccountRows(kTable, EmptyRows::Allowed,
        { QStringLiteral("AccountId"), QStringLiteral("PartitionNumber"), QStringLiteral("OutputType") });
    if (!rows)
        return false;
    KeyWalk walk(*rows, { QStringLiteral("PartitionNumber"), QStringLiteral("OutputType") });
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int t = 0; t <= 2; ++t) {
            QByteArray item = head(p, t);
            if (walk.seek({ p, t })) {
                item.append(char(5));
                for (int i = 1; i <= 5; ++i)
                    item.append(char(RowValues::byte(*rows, kMapping.arg(i))));
                walk.next();
            } else {
                item.append(char(0));
            }
            builder.add(item);
        }
    }
    builder.finish();
    return true;
}

QString FixedOutputGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Fixed Output Data From Panel");
}

QString FixedOutputGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Fixed Output Data To Panel");
}
