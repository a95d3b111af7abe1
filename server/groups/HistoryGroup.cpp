/*
 * Reads the panel's event ring from the history pointer onwards and turns each record into a
 * queued insert. The first BuildUploadRequests call prepares all the request bodies, and each call
 * hands out one of them. ParseReplies clears m_more at the first empty slot, after which later
 * calls add no body but still return true.
 */
#include "HistoryGroup.h"

#include "BatchBuilder.h"

#include <QDateTime>

namespace
{
const QString kTable = QStringLiteral("tblHistoryBuffer");
}

HistoryGroup::HistoryGroup()
    : DataGroup({ QStringLiteral("Uploading History Data From Panel"),
        QStringLiteral("Downloading History Data To Panel (Not Used!)") })
{
}

QDate HistoryGroup::eventDate(int year, int month, int day)
{
    // Without this check a year byte of 100 would pass as the year 2000.
    if (year < 0 || year > 99)
        return QDate();
    return QDate(year < 30 ? 2000 + year : 1900 + year, month, day);
}

bool HistoryGroup::BuildUploadRequests(BatchList &batches)
{
    if (m_firstCall) {
        m_firstCall = false;
        // Queued on the first call only and so ahead of the inserts; a repeat on a later call
        // would delete rows inserted before it.
        queue(SqlStatements::deleteAccountRows(kTable, accountId()));
        const int events = limit(PanelLimits::Events);
        const int pointer = limit(PanelLimits::HistoryPointer);
        BatchBuilder builder(m_batches, BatchBuilder::Reads, replyLimit(), requestLimit());
        for (int i = 0; i < events; ++i) {
            // Wraps round the ring: with 100 events and the pointer at 98, the slots are 98, 99,
            // 0, 1 and so on. With no events the loop body never runs, so there is no division by
            // zero. The slot is sent low byte first.
            const int slot = (pointer + i) % events;
            builder.add(QByteArray()
                            .append(char(0x2F))
                            .append(char(0x04))
                            .append(char(0))
                            .append(char(slot & 0xFF))
                            .append(char((slot >> 8) & 0xFF)),
                ReplyLength(0x2F, 4));
        }
        builder.finish();
    }
    if (m_more && !m_batches.isEmpty())
        batches.append(m_batches.takeFirst());
    return true;
}

bool HistoryGroup::ParseReplies(const UploadRecord *records, int count)
{
    const int events = limit(PanelLimits::Events);
    const int pointer = limit(PanelLimits::HistoryPointer);
    for (int k = 0; k < count && m_more; ++k) {
        const UploadRecord &r = records[k];
        // Tested before the short-record check, which would otherwise report an empty slot as a
        // wrong length and fail the upload.
        if (r.length == 0) {
            m_more = false;
            break;
        }
        // The reads below go up to data[15], so a record needs all 16 bytes.
        if (r.length < kRecordLength) {
            Log(QStringLiteral("Panel returned incorrect data length for History Group."));
            return false;
        }
        const int slot = r.index16();
        // Undoes the request order, counting from 1 at the pointer: with 100 events and the
        // pointer at 98, slot 98 is number 1 and slot 0 is number 3.
        const int number = slot >= pointer ? slot - pointer + 1 : slot + (events - pointer) + 1;
        // Joins two bytes, low byte first: 0x2C followed by 0x01 is 300.
        const auto word
            = [&](int at) { return int(r.data[size_t(at)]) | (int(r.data[size_t(at + 1)]) << 8); };
        const QDate date = eventDate(r.data[10], r.data[11], r.data[12]);
        const bool dated = date.isValid() && r.data[13] <= 23 && r.data[14] <= 59;
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
            { QStringLiteral("EventNumber"), number } };
        if (dated) {
            row.append({ QStringLiteral("Date"), QDateTime(date, QTime(0, 0)) });
            row.append({ QStringLiteral("Time"), SqlStatements::timeOfDay(r.data[13], r.data[14]) });
        }
        row.append({ QStringLiteral("PartitionNumber"), int(r.data[0]) });
        row.append({ QStringLiteral("GeneralType"), int(r.data[1]) });
        row.append({ QStringLiteral("SpecificType"), int(r.data[2]) });
        row.append({ QStringLiteral("SensorOrUnitNumber"), word(3) });
        row.append({ QStringLiteral("UserId"), word(5) });
        row.append({ QStringLiteral("Misc"), word(7) });
        row.append({ QStringLiteral("StatusFlags"), int(r.data[9]) });
        // An event whose date or time cannot be one is kept, marked invalid.
        row.append({ QStringLiteral("IsValid"), dated ? int(r.data[15]) : 0 });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}
