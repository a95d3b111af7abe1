#include "HolidayGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblHoliday");
const QStringList kKey { QStringLiteral("PartitionNumber"), QStringLiteral("ListNumber"),
    QStringLiteral("HolidayNumber") };

QByteArray head(int partition, int list, int holiday)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(0x0C))
        .append(char(0))
        .append(char(partition))
        .append(char(list))
        .append(char(holiday));
}
} // namespace

bool HolidayGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, kKey))
        return false;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    const int lists = limit(PanelLimits::HolidayLists);
    const int holidays = limit(PanelLimits::HolidaysPerList);
    for (int p = 1; p <= partitions; ++p) {
        for (int l = 1; l <= lists; ++l) {
            for (int h = 1; h <= holidays; ++h)
                builder.add(head(p, l, h), ReplyLength(0x2F, 0x0C));
        }
    }
    builder.finish();
    return true;
}

bool HolidayGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length < 2) {
            Log(QStringLiteral("Panel returned incorrect data length for Holiday Group."));
            return false;
        }
        const int p = r.index[0];
        const int l = r.index[1];
        const int h = r.index[2];
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
            { QStringLiteral("PartitionNumber"), p }, { QStringLiteral("ListNumber"), l },
            { QStringLiteral("HolidayNumber"), h }, { QStringLiteral("Month"), int(r.data[0]) },
            { QStringLiteral("Day"), int(r.data[1]) } };
        m_notes.appendTo(row, { p, l, h });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool HolidayGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Allowed, QStringList { QStringLiteral("AccountId") } + kKey);
    if (!rows)
        return false;
    KeyWalk walk(*rows, kKey);
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    const int lists = limit(PanelLimits::HolidayLists);
    const int holidays = limit(PanelLimits::HolidaysPerList);
    for (int p = 1; p <= partitions; ++p) {
        for (int l = 1; l <= lists; ++l) {
            for (int h = 1; h <= holidays; ++h) {
                QByteArray item = head(p, l, h);
                if (walk.seek({ p, l, h })) {
                    item.append(char(2))
                        .append(char(RowValues::byte(*rows, QStringLiteral("Month"))))
                        .append(char(RowValues::byte(*rows, QStringLiteral("Day"))));
                    walk.next();
                } else {
                    item.append(char(0));
                }
                builder.add(item);
            }
        }
    }
    builder.finish();
    return true;
}

QString HolidayGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Holiday Data From Panel");
}

QString HolidayGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Holiday Data To Panel");
}
