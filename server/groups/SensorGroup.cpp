#include "SensorGroup.h"

#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblSensor");
const QString kLengthError = QStringLiteral("Panel returned incorrect data length for Sensor Group.");

QByteArray head(uint8_t first, uint8_t id, int zone)
{
    return QByteArray().append(char(first)).append(char(id)).append(char(0)).append(char(zone & 0xFF)).append(char((zone >> 8) & 0xFF));
}

// The flag columns and their bits in byte 7 of a zone record.
const struct
{
    const char *column;
    int bit;
} kFlags[] = { { "AnalogSmokeLEDDisable", 5 }, { "HardwireSmokeVerify", 4 }, { "DelayedSensor", 3 },
               { "SupervisoryTimeB", 2 },      { "CriticalSensor", 1 },      { "NormallyOpen", 0 } };

// The byte columns after the flag byte, bytes 8 to 16.
const char *const kTail[] = { "FaultThreshold", "AnalogSmokeSensitivity", "Floor",
                              "ZoneFunction", "AnalogSmokeGroup", "AnalogBusDeviceUnitNum",
                              "AnalogSensorAddress", "MessageNumber", "ZoneBypassGroup" };
} // namespace

int SensorGroup::ReplyLength(uint8_t first, uint16_t) const
{
    if (first == 0x2F)
        return 21;
    if (first == 0x31)
        return 22;
    return 0;
}

bool SensorGroup::BuildUploadRequests(BatchList &batches)
{
    m_zoneStored = false;
    queue(SqlStatements::deleteAccountRows(kTable, accountId()));
    const int zones = limit(PanelLimits::Sensors);
    const int pairReply = ReplyLength(0x2F, 1) + ReplyLength(0x31, 1);
    QByteArray batch;
    int total = 0;
    for (int n = 1; n <= zones; ++n) {
        const QByteArray pair = head(0x2F, 1, n) + head(0x31, 1, n);
        if (total + pairReply + 16 > replyLimit() || batch.size() + pair.size() + 16 > requestLimit()) {
            if (batch.size() > 1)
                batches.append(batch);
            batch = pair;
            total = pairReply;
        } else {
            batch += pair;
            total += pairReply;
        }
    }
    if (batch.size() > 1)
        batches.append(batch);
    return true;
}

bool SensorGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        const int zone = r.index16();
        const SqlStatements::Assignments where { { QStringLiteral("AccountId"), qint64(accountId()) },
                                                 { QStringLiteral("SensorNumber"), zone } };
        if (r.first == 0x31) {
            if (!m_zoneStored)
                continue;
            if (r.length == 1) {
                Log(kLengthError);
                return false;
            }
            const QVariant text = r.length == 0 ? QVariant() : QVariant(hexText(r.data.data(), r.length));
            queue(SqlStatements::update(kTable, { { QStringLiteral("SensorText"), text } }, where));
            continue;
        }
        if (r.length == 0) {
            m_zoneStored = false;
            continue;
        }
        if (r.length < 15) {
            Log(kLengthError);
            return false;
        }
        const uint8_t id[3] = { r.data[5], r.data[4], r.data[3] };
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
                                         { QStringLiteral("SensorNumber"), zone },
                                         { QStringLiteral("PartitionNumber"), int(r.data[0]) },
                                         { QStringLiteral("Group"), int(r.data[1]) },
                                         { QStringLiteral("SensorType"), int(r.data[2]) },
                                         { QStringLiteral("SensorId"), hexText(id, 3) },
                                         { QStringLiteral("DeviceType"), int(r.data[6]) } };
        for (const auto &flag : kFlags)
            row.append({ QString::fromLatin1(flag.column), (r.data[7] >> flag.bit) & 1 });
        // A short 1.6 record leaves the columns it does not carry NULL.
        const int tail = qMin(recordLength(), r.length) - 8;
        for (int i = 0; i < tail; ++i)
            row.append({ QString::fromLatin1(kTail[i]), int(r.data[size_t(8 + i)]) });
        queue(SqlStatements::insert(kTable, row));
        m_zoneStored = true;
    }
    return true;
}

bool SensorGroup::BuildDownload(BatchList &batches)
{
    auto rows = openAccountRows(
        kTable, EmptyRows::Allowed, { QStringLiteral("AccountId"), QStringLiteral("SensorNumber") });
    if (!rows)
        return false;
    const int zones = limit(PanelLimits::Sensors);
    QByteArray batch;
    const auto add = [&](const QByteArray &item) {
        if (batch.size() + item.size() + 16 > requestLimit()) {
            if (batch.size() > 1)
                batches.append(batch);
            batch = item;
        } else {
            batch += item;
        }
    };
    const auto byteOf = [&](const char *column) -> char {
        const QVariant v = rows->value(QString::fromLatin1(column));
        if (v.isNull())
            throw DbError(DbErrorClass::Other, QStringLiteral("%1 of a zone is null").arg(QLatin1String(column)));
        return char(v.toInt() & 0xFF);
    };
    rows->moveFirst();
    for (int n = 1; n <= zones; ++n) {
        QByteArray zone = head(0x2F, 1, n);
        bool wrote = false;
        int rowNumber = -1;
        if (!rows->isEOF()) {
            const QVariant number = rows->value(QStringLiteral("SensorNumber"));
            if (number.isNull())
                return false;
            rowNumber = number.toInt() & 0xFFFF;
        }
        if (rowNumber == n) {
            const QVariant id = rows->value(QStringLiteral("SensorId"));
            const QString idText = id.isNull() ? QString() : id.toString();
            if (idText.size() == 6) {
                zone += char(recordLength());
                zone += byteOf("PartitionNumber");
                zone += byteOf("Group");
                zone += byteOf("SensorType");
                const QByteArray idBytes = hexBytes(idText, 6);
                zone += idBytes.at(2);
                zone += idBytes.at(1);
                zone += idBytes.at(0);
                zone += byteOf("DeviceType");
                int flags = 0;
                for (const auto &flag : kFlags) {
                    const QVariant v = rows->value(QString::fromLatin1(flag.column));
                    if (v.isNull())
                        throw DbError(DbErrorClass::Other, QStringLiteral("a flag of a zone is null"));
                    if (v.toInt() != 0)
                        flags |= 1 << flag.bit;
                }
                zone += char(flags);
                for (int i = 0; i < recordLength() - 8; ++i)
                    zone += byteOf(kTail[i]);
                wrote = true;
            }
        }
        if (!wrote)
            zone += char(0);
        add(zone);
        QByteArray text = head(0x31, 1, n);
        const QVariant sensorText = wrote ? rows->value(QStringLiteral("SensorText")) : QVariant();
        const QString hex = sensorText.isNull() ? QString() : sensorText.toString();
        if (wrote && !hex.isEmpty() && hex.size() <= 32) {
            const QByteArray bytes = hexBytes(hex, 32);
            text += char(bytes.size()) + bytes;
        } else {
            text += char(0);
        }
        if (rowNumber >= 0 && rowNumber <= n)
            rows->moveNext();
        add(text);
    }
    if (batch.size() > 1)
        batches.append(batch);
    return true;
}

QString SensorGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Zone Data From Panel");
}

QString SensorGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Zone Data To Panel");
}
