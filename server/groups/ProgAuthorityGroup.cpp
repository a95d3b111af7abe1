#include "ProgAuthorityGroup.h"

#include "BatchBuilder.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblAuthorityLevels");
const QStringList kKey { QStringLiteral("PartitionNumber"), QStringLiteral("AuthorityLevel") };

// The permission bits: byte 0 bits 0 to 7, then byte 1 bits 0 to 2.
const char *const kBits[]
    = { "RemoteAccess", "Level1Arming", "Level2Arming", "Level3Arming", "Level4Arming", "Level5Arming",
          "StandardSensorBypass", "CriticalSensorBypass", "SensorTest", "PhoneTest", "ScheduleMenuAccess" };

QByteArray head(int partition, int level)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(0x0D))
        .append(char(0))
        .append(char(partition))
        .append(char(level));
}
} // namespace

bool ProgAuthorityGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, kKey))
        return false;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int l = 1; l <= 8; ++l)
            builder.add(head(p, l), ReplyLength(0x2F, 0x0D));
    }
    builder.finish();
    return true;
}

bool ProgAuthorityGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length < 2) {
            Log(QStringLiteral("Panel returned incorrect data length for Access Group."));
            return false;
        }
        const int p = r.index[0];
        const int l = r.index[1];
        const int bits = r.data[0] | (r.data[1] << 8);
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) }, { kKey[0], p },
            { kKey[1], l } };
        for (int b = 0; b < 11; ++b)
            row.append({ QString::fromLatin1(kBits[b]), (bits >> b) & 1 });
        m_notes.appendTo(row, { p, l });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool ProgAuthorityGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Refused, QStringList { QStringLiteral("AccountId") } + kKey);
    if (!rows)
        return false;
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int l = 1; l <= 8; ++l) {
            if (rows->isEOF() || RowValues::number(*rows, kKey[0]) != p
                || RowValues::number(*rows, kKey[1]) != l) {
                Log(QStringLiteral("Missing Data in tblAuthorityLevels Table For Current Account"));
                return false;
            }
            int bits = 0;
            for (int b = 0; b < 11; ++b) {
                if (RowValues::flag(*rows, QString::fromLatin1(kBits[b])))
                    bits |= 1 << b;
            }
            builder.add(head(p, l).append(char(2)).append(char(bits & 0xFF)).append(char(bits >> 8)));
            rows->moveNext();
        }
    }
    builder.finish();
    return true;
}

QString ProgAuthorityGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Programmable Authority Data From Panel");
}

QString ProgAuthorityGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Programmable Authority Data To Panel");
}
