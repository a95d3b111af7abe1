#include "MenuOutputGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblMenuOutputControl");
const QStringList kKey { QStringLiteral("PartitionNumber"), QStringLiteral("OutputNumber") };

QByteArray head(uint8_t first, uint8_t id, int partition, int output)
{
    return QByteArray()
        .append(char(first))
        .append(char(id))
        .append(char(0))
        .append(char(partition))
        .append(char(output));
}
} // namespace

int MenuOutputGroup::ReplyLength(uint8_t first, uint16_t) const
{
    if (first == 0x2F)
        return 7;
    if (first == 0x31)
        return 22;
    return 0;
}

bool MenuOutputGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, kKey))
        return false;
    m_outputStored = false;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int o = 1; o <= kOutputs; ++o)
            builder.add(
                head(0x2F, 8, p, o) + head(0x31, 3, p, o), ReplyLength(0x2F, 8) + ReplyLength(0x31, 3));
    }
    builder.finish();
    return true;
}

bool MenuOutputGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        const int p = r.index[0];
        const int o = r.index[1];
        if (r.first == 0x31) {
            if (!m_outputStored)
                continue;
            if (r.length == 1) {
                Log(QStringLiteral("Panel returned incorrect data length for Menu Group."));
                return false;
            }
            const QVariant text = r.length == 0 ? QVariant() : QVariant(hexText(r.data.data(), r.length));
            queue(SqlStatements::update(kTable, { { QStringLiteral("OutputText"), text } },
                { { QStringLiteral("AccountId"), qint64(accountId()) }, { kKey[0], p }, { kKey[1], o } }));
            continue;
        }
        if (r.length == 0) {
            m_outputStored = false;
            continue;
        }
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) }, { kKey[0], p },
            { kKey[1], o }, { QStringLiteral("Type"), int(r.data[0]) } };
        m_notes.appendTo(row, { p, o });
        queue(SqlStatements::insert(kTable, row));
        m_outputStored = true;
    }
    return true;
}

bool MenuOutputGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Allowed, QStringList { QStringLiteral("AccountId") } + kKey);
    if (!rows)
        return false;
    // Rows pair with outputs in (PartitionNumber, OutputNumber) order, so a
    // row no output has (an output number above 40) never holds back the
    // rows after it.
    KeyWalk walk(*rows, kKey);
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int o = 1; o <= kOutputs; ++o) {
            QByteArray output = head(0x2F, 8, p, o);
            QByteArray text = head(0x31, 3, p, o);
            if (walk.seek({ p, o })) {
                output.append(char(1)).append(char(RowValues::byte(*rows, QStringLiteral("Type"))));
                const QString hex = RowValues::text(*rows, QStringLiteral("OutputText"));
                if (!hex.isEmpty() && hex.size() <= 32) {
                    const QByteArray bytes = hexBytes(hex, 32);
                    text.append(char(bytes.size())).append(bytes);
                } else {
                    text.append(char(0));
                }
                walk.next();
            } else {
                output.append(char(0));
                text.append(char(0));
            }
            builder.add(output);
            builder.add(text);
        }
    }
    builder.finish();
    return true;
}

QString MenuOutputGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Menu Output Data From Panel");
}

QString MenuOutputGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Menu Output Data To Panel");
}
