#include "BuddyGroup.h"

namespace
{
const QString kTable = QStringLiteral("tblBuddy");
}

bool BuddyGroup::BuildUploadRequests(BatchList &batches)
{
    queue(SqlStatements::deleteAccountRows(kTable, accountId()));
    QByteArray batch;
    for (int n = 1; n <= 4; ++n)
        batch.append(char(0x2F)).append(char(0x10)).append(char(0)).append(char(n));
    batches.append(batch);
    return true;
}

bool BuddyGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int i = 0; i < count; ++i) {
        const UploadRecord &r = records[i];
        if (r.length == 0)
            continue;
        if (r.length < 4) {
            Log(QStringLiteral("Panel returned incorrect data length for Buddy Group."));
            return false;
        }
        const uint8_t id[3] = { r.data[3], r.data[2], r.data[1] };
        queue(SqlStatements::insert(kTable, { { QStringLiteral("AccountId"), qint64(accountId()) },
                                              { QStringLiteral("SensorNumber"), int(r.index[0]) },
                                              { QStringLiteral("PartitionNumber"), int(r.data[0]) },
                                              { QStringLiteral("SensorId"), hexText(id, 3) } }));
    }
    return true;
}

QString BuddyGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Buddy Sensor Data From Panel");
}

QString BuddyGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading 'Buddy is Upload only'");
}
