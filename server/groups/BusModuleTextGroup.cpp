#include "BusModuleTextGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblBusModuleText");
const QString kIndex = QStringLiteral("Index");

QByteArray head(int index)
{
    return QByteArray().append(char(0x31)).append(char(0x02)).append(char(0)).append(char(index));
}
} // namespace

bool BusModuleTextGroup::BuildUploadRequests(BatchList &batches)
{
    queue(SqlStatements::deleteAccountRows(kTable, accountId()));
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int texts = limit(PanelLimits::BusTextIds);
    for (int i = 1; i <= texts; ++i)
        builder.add(head(i), ReplyLength(0x31, 2));
    builder.finish();
    return true;
}

bool BusModuleTextGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length < 3) {
            Log(QStringLiteral("Panel returned incorrect data length for Bus Group."));
            return false;
        }
        queue(SqlStatements::insert(kTable,
            { { QStringLiteral("AccountId"), qint64(accountId()) }, { kIndex, int(r.index[0]) },
                { QStringLiteral("DeviceId"), hexText(r.data.data(), 3) },
                { QStringLiteral("Text"), hexText(r.data.data() + 3, r.length - 3) } }));
    }
    return true;
}

bool BusModuleTextGroup::BuildDownload(BatchList &batches)
{
    auto rows = openAccountRows(kTable, EmptyRows::Allowed, { QStringLiteral("AccountId"), kIndex });
    if (!rows)
        return false;
    KeyWalk walk(*rows, { kIndex });
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int texts = limit(PanelLimits::BusTextIds);
    for (int i = 1; i <= texts; ++i) {
        QByteArray item = head(i);
        bool wrote = false;
        if (walk.seek({ i })) {
            const QString id = RowValues::text(*rows, QStringLiteral("DeviceId"));
            const QString text = RowValues::text(*rows, QStringLiteral("Text"));
            if (id.size() >= 6 && text.size() >= 2 && text.size() <= 32) {
                const QByteArray bytes = hexBytes(text, 32);
                item.append(char(bytes.size() + 3)).append(hexBytes(id, 6)).append(bytes);
                wrote = true;
            }
            walk.next();
        }
        if (!wrote)
            item.append(char(0));
        builder.add(item);
    }
    builder.finish();
    return true;
}

QString BusModuleTextGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Bus Module Data From Panel");
}

QString BusModuleTextGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Bus Module Data To Panel");
}
