#include "ActionGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"

namespace
{
const QString kTable = QStringLiteral("tblAction");
const QString kOpenError = QStringLiteral("Error in Opening tblAction Table in Database");
const QStringList kKey { QStringLiteral("PartitionNumber"), QStringLiteral("ObjectType"),
    QStringLiteral("ObjectNumber") };
const QString kSchedule = QStringLiteral("Schedule%1");

QByteArray head(int partition, int objectType, int number)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(0x06))
        .append(char(0))
        .append(char(partition))
        .append(char(objectType))
        .append(char(number & 0xFF))
        .append(char((number >> 8) & 0xFF));
}
} // namespace

int ActionGroup::firstAccessCode() const
{
    return limit(PanelLimits::Partitions) + 1;
}

bool ActionGroup::BuildUploadRequests(BatchList &batches)
{
    // Operators' notes are kept wherever the table has them.
    const TableDef *def = TableCatalog::table(kTable);
    m_keepsNotes = def && def->column(QStringLiteral("Notes"));
    if (m_keepsNotes && !m_notes.load(connection(), kTable, kKey, accountId())) {
        Log(kOpenError);
        return false;
    }
    queue(SqlStatements::deleteAccountRows(kTable, accountId()));
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int n = 1; n <= kMenuOutputs; ++n)
            builder.add(head(p, 0, n), ReplyLength(0x2F, 6));
    }
    const int codes = limit(PanelLimits::AccessCodes);
    for (int c = firstAccessCode(); c < codes; ++c)
        builder.add(head(0, 1, c), ReplyLength(0x2F, 6));
    builder.finish();
    return true;
}

bool ActionGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length < 4) {
            Log(QStringLiteral("Panel returned incorrect data length for Action Group."));
            return false;
        }
        const int p = r.index[0];
        const int type = r.index[1];
        const int number = r.index[2] | (r.index[3] << 8);
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) }, { kKey[0], p },
            { kKey[1], type }, { kKey[2], number } };
        for (int s = 0; s < 32; ++s)
            row.append({ kSchedule.arg(s + 1), (r.data[size_t(s / 8)] >> (s % 8)) & 1 });
        if (m_keepsNotes)
            m_notes.appendTo(row, { p, type, number });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool ActionGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Allowed, QStringList { QStringLiteral("AccountId") } + kKey);
    if (!rows)
        return false;
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const auto write = [&](KeyWalk &walk, int p, int type, int number) {
        QByteArray item = head(p, type, number);
        if (walk.seek({ p, type, number })) {
            uint8_t data[4] = {};
            for (int s = 0; s < 32; ++s) {
                if (RowValues::flag(*rows, kSchedule.arg(s + 1)))
                    data[s / 8] |= uint8_t(1 << (s % 8));
            }
            item.append(char(4)).append(reinterpret_cast<const char *>(data), 4);
            walk.next();
        } else {
            item.append(char(0));
        }
        builder.add(item);
    };
    const auto ofType = [](int type) {
        return [type](const RecordSet::Row &row) {
            return row.value(QStringLiteral("ObjectType")).toInt() == type;
        };
    };
    rows->setFilter(ofType(1));
    {
        KeyWalk walk(*rows, kKey);
        const int codes = limit(PanelLimits::AccessCodes);
        for (int c = firstAccessCode(); c < codes; ++c)
            write(walk, 0, 1, c);
    }
    rows->setFilter(ofType(0));
    {
        KeyWalk walk(*rows, kKey);
        const int partitions = limit(PanelLimits::Partitions);
        for (int p = 1; p <= partitions; ++p) {
            for (int n = 1; n <= kMenuOutputs; ++n)
                write(walk, p, 0, n);
        }
    }
    builder.finish();
    return true;
}

QString ActionGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Action From Panel");
}

QString ActionGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Action Data To Panel");
}
