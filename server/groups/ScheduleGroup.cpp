#include "ScheduleGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

#include <QDateTime>

namespace
{
const QString kTable = QStringLiteral("tblSchedule");
const QStringList kKey { QStringLiteral("PartitionNumber"), QStringLiteral("ScheduleNumber") };
const char *const kDays[] = { "ActiveMonday", "ActiveTuesday", "ActiveWednesday", "ActiveThursday",
    "ActiveFriday", "ActiveSaturday", "ActiveSunday" };
const char *const kKinds[]
    = { "NormalSchedule", "HolidayASchedule", "HolidayBSchedule", "TemporarySchedule" };

QByteArray head(int partition, int schedule)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(0x05))
        .append(char(0))
        .append(char(partition))
        .append(char(schedule));
}

// A panel time; 255:255 (or any hour or minute out of range) is no time.
QVariant timeOf(uint8_t hour, uint8_t minute)
{
    if (hour > 23 || minute > 59)
        return QVariant();
    return SqlStatements::timeOfDay(hour, minute);
}

QByteArray timeBytes(const QVariant &value)
{
    if (value.isNull())
        return QByteArray(2, char(0xFF));
    const QTime time = value.toDateTime().time();
    return QByteArray().append(char(time.hour())).append(char(time.minute()));
}
} // namespace

bool ScheduleGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, kKey))
        return false;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    const int schedules = limit(PanelLimits::Schedules);
    for (int p = 1; p <= partitions; ++p) {
        for (int s = 1; s <= schedules; ++s)
            builder.add(head(p, s), ReplyLength(0x2F, 5));
    }
    builder.finish();
    return true;
}

bool ScheduleGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length != recordLength()) {
            Log(QStringLiteral("Panel returned incorrect data length for Schedule Group."));
            return false;
        }
        const int p = r.index[0];
        const int s = r.index[1];
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) }, { kKey[0], p },
            { kKey[1], s } };
        for (int d = 0; d < 7; ++d)
            row.append({ QString::fromLatin1(kDays[d]), (r.data[0] >> d) & 1 });
        row.append({ QStringLiteral("OnTime"), timeOf(r.data[1], r.data[2]) });
        row.append({ QStringLiteral("OffTime"), timeOf(r.data[3], r.data[4]) });
        row.append({ QStringLiteral("Duration"), int(r.data[5]) });
        for (int b = 0; b < 4; ++b)
            row.append({ QString::fromLatin1(kKinds[b]), (r.data[6] >> b) & 1 });
        row.append({ QStringLiteral("ArmingType"), int(r.data[7]) });
        row.append({ QStringLiteral("OpenCloseSchedule"), int(r.data[8]) });
        if (recordLength() > 9)
            row.append({ QStringLiteral("DaylightSchedule"), int(r.data[9]) });
        m_notes.appendTo(row, { p, s });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool ScheduleGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Allowed, QStringList { QStringLiteral("AccountId") } + kKey);
    if (!rows)
        return false;
    KeyWalk walk(*rows, kKey);
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int partitions = limit(PanelLimits::Partitions);
    const int schedules = limit(PanelLimits::Schedules);
    for (int p = 1; p <= partitions; ++p) {
        for (int s = 1; s <= schedules; ++s) {
            QByteArray item = head(p, s);
            if (!walk.seek({ p, s })) {
                builder.add(item.append(char(0)));
                continue;
            }
            int days = 0;
            for (int d = 0; d < 7; ++d)
                days |= RowValues::flag(*rows, QString::fromLatin1(kDays[d])) ? 1 << d : 0;
            int kinds = 0;
            for (int b = 0; b < 4; ++b)
                kinds |= RowValues::flag(*rows, QString::fromLatin1(kKinds[b])) ? 1 << b : 0;
            item.append(char(recordLength()))
                .append(char(days))
                .append(timeBytes(rows->value(QStringLiteral("OnTime"))))
                .append(timeBytes(rows->value(QStringLiteral("OffTime"))))
                .append(char(RowValues::byte(*rows, QStringLiteral("Duration"))))
                .append(char(kinds))
                .append(char(RowValues::byte(*rows, QStringLiteral("ArmingType"))))
                .append(char(RowValues::flag(*rows, QStringLiteral("OpenCloseSchedule")) ? 1 : 0));
            if (recordLength() > 9)
                item.append(char(RowValues::byte(*rows, QStringLiteral("DaylightSchedule"))));
            builder.add(item);
            walk.next();
        }
    }
    builder.finish();
    return true;
}

QString ScheduleGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Schedule Data From Panel");
}

QString ScheduleGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Schedule Data To Panel");
}
