/*
 * Moves the account's tblPartition rows between the database and the panel. An upload first queues
 * one INSERT per partition and builds the read bodies; the replies then pass through
 * ParseReplies(), which queues UPDATEs on those rows, so the inserts have to stand earlier in the
 * queue. A download turns the rows, in partition order, into write records packed into request
 * bodies. Both directions address a setting with the same four-byte head, and both texts are held
 * in the database as hex digits. A false return can leave the batches partly filled.
 */
#include "PartitionGroup.h"

#include "BatchBuilder.h"
#include "platform/db/RecordSet.h"

#include <QDateTime>

namespace
{
const QString kTable = QStringLiteral("tblPartition");
const QString kNotEnough = QStringLiteral("Not enough data in tblPartition Table For Current Account");
// Bytes a joined body keeps free beside its pieces.
constexpr int kJoinMargin = 8;
// The four setting reads of a partition ask for this many reply bytes, and
// join a body only while it has kSettingsReplyRoom of reply free.
constexpr int kSettingsReplyLength = 103;
constexpr int kSettingsReplyRoom = 141;

// The partition goes into a single byte after a zero byte: the latch-key head of partition 3 is 2F
// 14 00 03. A read is this head alone, while a write adds a length byte and the data.
QByteArray head(uint8_t first, uint8_t id, int partition)
{
    return QByteArray().append(char(first)).append(char(id)).append(char(0)).append(char(partition));
}
} // namespace

PartitionGroup::PartitionGroup()
    : DataGroup({ QStringLiteral("Uploading Partition Data From Panel"),
        QStringLiteral("Downloading Partition Data To Panel") })
{
}

// Only the id decides the length; the block is ignored, as the partition items are the same in
// each block.
int PartitionGroup::ReplyLength(uint8_t, uint16_t id) const
{
    return (id == 116 || id == 117) ? 12 : 6;
}

bool PartitionGroup::BuildUploadRequests(BatchList &batches)
{
    // The notes have to be taken out before the rows go, since the new rows below get them back
    // from m_notes.
    if (!keepNotesAndClearRows(m_notes, kTable, { QStringLiteral("PartitionNumber") }))
        return false;
    const int partitions = limit(PanelLimits::Partitions);
    // Each partition's item reads join the open body, and then its setting
    // reads.
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit(), kJoinMargin);
    for (int n = 1; n <= partitions; ++n) {
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
            { QStringLiteral("PartitionNumber"), n } };
        m_notes.appendTo(row, { n });
        queue(SqlStatements::insert(kTable, row));

        BatchList reads;
        const int total = AppendItemReads(reads, ItemTable::partitionItems(), uint8_t(n));
        if (reads.isEmpty())
            return false;
        // All bodies but the last go out as they stand; only the last one still has room to be
        // joined with the next partition's reads.
        batches += reads.mid(0, reads.size() - 1);
        builder.add(reads.last(), total);
    }
    for (int n = 1; n <= partitions; ++n) {
        const QByteArray settings
            = head(0x2F, 20, n) + head(0x31, 4, n) + head(0x31, 5, n) + head(0x2F, 26, n);
        // Four heads of 4 bytes make 16, so with the margin 24 request bytes are asked for. Making
        // room first keeps the four reads of a partition together in one body.
        builder.makeRoom(int(settings.size()) + kJoinMargin, kSettingsReplyRoom);
        builder.append(settings, kSettingsReplyLength);
    }
    builder.finish();
    return true;
}

bool PartitionGroup::ParseReplies(const UploadRecord *records, int count)
{
    const auto where = [this](int partition) {
        return SqlStatements::Assignments { { QStringLiteral("AccountId"), qint64(accountId()) },
            { QStringLiteral("PartitionNumber"), partition } };
    };
    // Item values of one partition are gathered here and written by a single UPDATE. Records with
    // first = 1, 1, 2 give one statement with two columns for partition 1 and another for
    // partition 2.
    SqlStatements::Assignments items;
    int itemPartition = -1;
    const auto flushItems = [&] {
        if (!items.isEmpty())
            queue(SqlStatements::update(kTable, items, where(itemPartition)));
        items.clear();
        itemPartition = -1;
    };
    for (int i = 0; i < count; ++i) {
        const UploadRecord &r = records[i];
        // A setting record or a change of partition ends the run, so the gathered values are
        // queued before itemPartition moves on.
        if (r.first >= 9 || r.first != itemPartition)
            flushItems();
        const int p = r.index[0];
        if (r.first < 9) {
            itemPartition = r.first;
            if (!appendItemValue(ItemTable::partitionItems(), r, items))
                return false;
        } else if (r.first == 0x2F && r.id == 20) {
            // A reply too short for hour and minute passes -1, -1 instead of reading bytes that
            // did not arrive.
            const QVariant time = r.length >= 2 ? SqlStatements::timeOfDay(r.data[0], r.data[1])
                                                : SqlStatements::timeOfDay(-1, -1);
            queue(SqlStatements::update(kTable, { { QStringLiteral("LatchKeyTime"), time } }, where(p)));
        } else if (r.first == 0x2F && r.id == 26) {
            // Unlike a short time or an ill-sized text, a chime reply of the wrong length fails
            // the whole parse.
            if (r.length != 1)
                return false;
            queue(SqlStatements::update(kTable, { { QStringLiteral("Chime"), int(r.data[0]) } }, where(p)));
        } else if (r.first == 0x31 && (r.id == 4 || r.id == 5)) {
            // Limits in bytes; the stored hex text takes two digits for each. An empty or overlong
            // text is stored as NULL and parsing goes on.
            const int most = r.id == 5 ? 80 : 16;
            const QVariant text = (r.length >= 1 && r.length <= most)
                ? QVariant(hexText(r.data.data(), r.length))
                : QVariant();
            queue(SqlStatements::update(kTable,
                { { r.id == 5 ? QStringLiteral("StaticText") : QStringLiteral("PartitionText"), text } },
                where(p)));
        }
    }
    // The last run has no following record to end it.
    flushItems();
    return true;
}

bool PartitionGroup::BuildDownload(BatchList &batches)
{
    auto rows = openAccountRows(
        kTable, EmptyRows::Refused, { QStringLiteral("AccountId"), QStringLiteral("PartitionNumber") });
    if (!rows)
        return false;
    const int partitions = limit(PanelLimits::Partitions);
    QByteArray pending;
    // Closes the open body when the next piece might not fit. It has to be called before a piece
    // is appended, as a record must not be cut between two bodies.
    const auto room = [&](int bytes) {
        if (pending.size() + bytes > requestLimit()) {
            batches.append(pending);
            pending.clear();
        }
    };
    int count = 0;
    rows->moveFirst();
    while (count < partitions && !rows->isEOF()) {
        const QVariant number = rows->value(QStringLiteral("PartitionNumber"));
        if (number.isNull())
            return false;
        const int n = number.toInt() & 0xFF;
        // The rows are sorted, so partition n has to be row n. Rows 1, 2, 4 fail at the third,
        // where 4 is not 3; a duplicate fails in the same way. Rows beyond the panel's partition
        // count are not read.
        if (n != count + 1) {
            Log(kNotEnough);
            return false;
        }
        if (!AppendItemWritesToPending(batches, pending, ItemTable::partitionItems(), uint8_t(n), *rows))
            return false;

        room(16);
        const QVariant latch = rows->value(QStringLiteral("LatchKeyTime"));
        const QDateTime latchTime = latch.isNull() ? QDateTime() : latch.toDateTime();
        // A time is sent as length 2 with hour and minute. A NULL or invalid one is sent as length
        // 0, so the record is still written.
        if (latchTime.isValid())
            pending += head(0x2F, 20, n) + char(2) + char(latchTime.time().hour())
                + char(latchTime.time().minute());
        else
            pending += head(0x2F, 20, n) + char(0);

        const auto text = [&](uint8_t type, const char *column, int maxDigits) {
            const QVariant value = rows->value(QString::fromLatin1(column));
            const QByteArray bytes = value.isNull() ? QByteArray() : hexBytes(value.toString(), maxDigits);
            pending += head(0x31, type, n) + char(bytes.size()) + bytes;
        };
        // The reserve is larger than the piece needs: 32 digits are 16 bytes, with head and length
        // 21.
        room(45);
        text(4, "PartitionText", 32);
        room(142);
        text(5, "StaticText", 128);

        const QVariant chime = rows->value(QStringLiteral("Chime"));
        // A NULL chime sends no record at all, whereas a missing time or text is sent with length
        // 0. Any nonzero value goes out as 1.
        if (!chime.isNull()) {
            room(16);
            pending += head(0x2F, 26, n) + char(1) + char(chime.toInt() != 0 ? 1 : 0);
        }
        rows->moveNext();
        count = n;
    }
    // Too few rows also fail the download, because each partition of the panel needs its own.
    if (count < partitions) {
        Log(kNotEnough);
        return false;
    }
    batches.append(pending);
    return true;
}
