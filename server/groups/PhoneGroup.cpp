/*
 * Transfers the 22 tblPhone entries, using entries() as the one order for inserts, reads and
 * writes. An upload queues a row for each entry and builds the item reads; ParseReplies() later
 * turns the block number of each reply back into Type and ID and updates that row. A download
 * walks the sorted rows and entries() side by side and fails at the first mismatch. The block
 * number also selects between the phone and the pager item table.
 */
#include "PhoneGroup.h"

#include "BatchBuilder.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblPhone");
} // namespace

PhoneGroup::PhoneGroup()
    : DataGroup({ QStringLiteral("Uploading Phone Data From Panel"),
        QStringLiteral("Downloading Phone Data To Panel") })
{
}

// The order has to stay ascending by type and then id, because BuildDownload() compares it with
// rows sorted that way. The block offsets 18, 22 and 24 are undone in ParseReplies(), so both
// places change together.
QList<PhoneGroup::Entry> PhoneGroup::entries()
{
    QList<Entry> list;
    for (int id = 1; id <= 4; ++id)
        list.append({ 0, id, uint8_t(18 + id) });
    for (int id = 1; id <= 2; ++id)
        list.append({ 1, id, uint8_t(22 + id) });
    for (int id = 1; id <= 16; ++id)
        list.append({ 2, id, uint8_t(24 + id) });
    return list;
}

const ItemTable &PhoneGroup::tableOf(uint8_t block)
{
    return block >= 25 ? ItemTable::pagerItems() : ItemTable::phoneItems();
}

bool PhoneGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, { QStringLiteral("Type"), QStringLiteral("ID") }))
        return false;
    // Rows are queued for all entries before any reply is parsed, since the replies are stored by
    // UPDATE and would otherwise find nothing to change.
    for (const Entry &e : entries()) {
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
            { QStringLiteral("Type"), e.type }, { QStringLiteral("ID"), e.id } };
        m_notes.appendTo(row, { e.type, e.id });
        queue(SqlStatements::insert(kTable, row));
    }

    // Each entry's item reads join the open body.
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    for (const Entry &e : entries()) {
        BatchList reads;
        const int total = AppendItemReads(reads, tableOf(e.block), e.block);
        if (reads.isEmpty())
            return false;
        // Only the last body of an entry can still take more reads; the ones before it go out
        // unchanged.
        batches += reads.mid(0, reads.size() - 1);
        if (builder.isEmpty() && total + BatchBuilder::kFrameMargin > replyLimit()) {
            // Never an empty body: the reads go out on their own.
            batches.append(reads.last());
            continue;
        }
        builder.add(reads.last(), total);
    }
    builder.finish();
    return true;
}

bool PhoneGroup::ParseReplies(const UploadRecord *records, int count)
{
    SqlStatements::Assignments items;
    int runBlock = -1;
    const auto flush = [&] {
        if (!items.isEmpty()) {
            const uint8_t b = uint8_t(runBlock);
            // Reverses the numbering of entries(): block 24 gives type 1, id 2, and block 30 gives
            // type 2, id 6.
            const int type = b <= 22 ? 0 : (b <= 24 ? 1 : 2);
            const int id = b <= 22 ? b - 18 : (b <= 24 ? b - 22 : b - 24);
            queue(SqlStatements::update(kTable, items,
                { { QStringLiteral("AccountId"), qint64(accountId()) }, { QStringLiteral("Type"), type },
                    { QStringLiteral("ID"), id } }));
        }
        items.clear();
        runBlock = -1;
    };
    for (int i = 0; i < count; ++i) {
        const UploadRecord &r = records[i];
        // Neighbouring records of one block share an UPDATE, so a new block first queues what the
        // previous one gathered.
        if (r.first != runBlock)
            flush();
        // Blocks outside the phone range are skipped after the flush and leave runBlock at -1.
        if (r.first < 19 || r.first > 40)
            continue;
        runBlock = r.first;
        if (!appendItemValue(tableOf(r.first), r, items))
            return false;
    }
    flush();
    return true;
}

bool PhoneGroup::BuildDownload(BatchList &batches)
{
    auto rows = openAccountRows(kTable, EmptyRows::Refused,
        { QStringLiteral("AccountId"), QStringLiteral("Type"), QStringLiteral("ID") });
    if (!rows)
        return false;
    rows->moveFirst();
    QByteArray pending;
    const QList<Entry> all = entries();
    for (qsizetype k = 0; k < all.size(); ++k) {
        const Entry &e = all.at(k);
        const QVariant type = rows->value(QStringLiteral("Type"));
        const QVariant id = rows->value(QStringLiteral("ID"));
        // The table has to begin with exactly these entries; a gap, a duplicate or a NULL key
        // fails the download.
        if (type.isNull() || id.isNull() || type.toInt() != e.type || id.toInt() != e.id)
            return false;
        if (!AppendItemWritesToPending(batches, pending, tableOf(e.block), e.block, *rows))
            return false;
        rows->moveNext();
        // Running out of rows is allowed only after the last entry. Stopping here also keeps the
        // next round from reading values past the end.
        if (rows->isEOF() && k + 1 < all.size())
            return false;
    }
    if (!pending.isEmpty())
        batches.append(pending);
    return true;
}
