/*
 * Transfers any table whose rows map to panel records, driven by a RecordLayout instead of code
 * for each table. Segments and their slots give the keys; an upload builds one read per slot, and
 * ParseReplies() turns each reply into an INSERT, followed by an UPDATE when the layout has a
 * text. A download opens the rows in key order, pairs them with the slots in one of three ways and
 * packs the resulting writes into bodies. m_recordStored links a record to the text that follows
 * it, so replies have to be parsed in the order of the reads.
 */
#include "RecordGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

#include <QDateTime>
#include <algorithm>

namespace
{
constexpr uint8_t kTextFirst = 0x31;

// Out-of-range bytes become NULL. This covers FF FF, which dataOf() writes for a NULL time, so an
// unset time survives a round trip.
QVariant timeOf(uint8_t hour, uint8_t minute)
{
    if (hour > 23 || minute > 59)
        return QVariant();
    return SqlStatements::timeOfDay(hour, minute);
}
} // namespace

// The base class is initialised before m_layout, so the titles are read before the layout is moved
// from.
RecordGroup::RecordGroup(RecordLayout layout)
    : DataGroup({ layout.uploadTitle, layout.downloadTitle })
    , m_layout(std::move(layout))
{
}

QList<QList<int>> RecordGroup::allSlots() const
{
    QList<QList<int>> all;
    for (int s = 0; s < m_layout.segments.size(); ++s)
        all += m_layout.slotsOf(s, limits());
    return all;
}

// Notes are saved only in the keeping mode; rowOf() tests the same setting before it puts them
// back.
bool RecordGroup::clearOldRows()
{
    if (m_layout.oldRows == RecordLayout::OldRows::ClearedKeepingNotes)
        return keepNotesAndClearRows(m_notes, m_layout.table, m_layout.keyColumns);
    queue(SqlStatements::deleteAccountRows(m_layout.table, accountId()));
    return true;
}

bool RecordGroup::BuildUploadRequests(BatchList &batches)
{
    // A record stored by an earlier upload must not let a stray text through in this one.
    m_recordStored = false;
    if (!clearOldRows())
        return false;
    const bool oneBody = m_layout.reads == RecordLayout::Reads::OneBody;
    QByteArray body;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    for (int s = 0; s < m_layout.segments.size(); ++s) {
        for (const QList<int> &key : m_layout.slotsOf(s, limits())) {
            int reply = 0;
            const QByteArray reads = readsOf(s, key, &reply);
            if (oneBody)
                body += reads;
            else
                builder.add(reads, reply);
        }
    }
    // OneBody sends all reads together without regard to the limits; otherwise the builder splits
    // them by request and reply size.
    if (oneBody)
        batches.append(body);
    else
        builder.finish();
    return true;
}

// Takes the item head with its key bytes and replaces only the first two bytes. The text reply
// therefore carries the same key, and keyOf() can read both kinds.
QByteArray RecordGroup::textHead(int segment, const QList<int> &key) const
{
    QByteArray head = m_layout.head(segment, key);
    head[0] = char(kTextFirst);
    head[1] = char(m_layout.text->id);
    return head;
}

int RecordGroup::ReplyLength(uint8_t first, uint16_t) const
{
    if (m_layout.text && first == kTextFirst)
        return m_layout.text->replyLength;
    return m_layout.replyLength;
}

QByteArray RecordGroup::readsOf(int segment, const QList<int> &key, int *replyLength) const
{
    *replyLength = m_layout.replyLength;
    QByteArray reads = m_layout.head(segment, key);
    if (m_layout.text) {
        *replyLength += m_layout.text->replyLength;
        // The text read directly follows its item read in the same piece, so the row is queued
        // before its text arrives. Both reply lengths count towards the body's limit.
        reads += textHead(segment, key);
    }
    return reads;
}

// A layout with neither check accepts any length. Empty records do not get this far, as
// storeRecord() leaves them out first.
bool RecordGroup::lengthAccepted(const UploadRecord &record) const
{
    const bool bad = (m_layout.lengthCheck == RecordLayout::LengthCheck::AtLeast
                         && record.length < m_layout.checkedLength)
        || (m_layout.lengthCheck == RecordLayout::LengthCheck::Exactly
            && record.length != m_layout.checkedLength);
    if (bad)
        Log(QStringLiteral("Panel returned incorrect data length for %1 Group.").arg(m_layout.lengthName));
    return !bad;
}

QList<int> RecordGroup::keyOf(const UploadRecord &record) const
{
    QList<int> key;
    size_t at = 0;
    // Key parts are read low byte first, with the widths of the first segment, so all segments
    // need the same widths. With widths 1 and 2 the bytes 03 2C 01 give the key 3, 300.
    for (const RecordIndex &index : m_layout.segments.first()) {
        int value = 0;
        for (int b = 0; b < index.width && at < record.index.size(); ++b, ++at)
            value |= int(record.index[at]) << (8 * b);
        key.append(value);
    }
    return key;
}

SqlStatements::Assignments RecordGroup::rowOf(const UploadRecord &record, const QList<int> &key) const
{
    SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) } };
    for (qsizetype i = 0; i < key.size(); ++i)
        row.append({ m_layout.keyColumns.at(i), key.at(i) });
    const QList<int> offsets = m_layout.fieldOffsets();
    for (qsizetype f = 0; f < m_layout.fields.size(); ++f) {
        const RecordField &field = m_layout.fields.at(f);
        const int at = offsets.at(f);
        // A negative width stands for the rest of the record.
        const int width = field.width < 0 ? record.length - at : field.width;
        // A short record leaves the columns it does not carry NULL.
        if (at + width > record.length)
            break;
        switch (field.kind) {
        // Bytes are joined low byte first and each part is cut out by shift and mask: 34 12 gives
        // 0x1234, and a part with shift 4 and mask 0xF gets 3. The 32-bit value limits such a
        // field to four bytes.
        case RecordField::Kind::Bits: {
            quint32 value = 0;
            for (int b = 0; b < width; ++b)
                value |= quint32(record.byte(at + b)) << (8 * b);
            for (const RecordField::Part &part : field.parts)
                row.append({ part.column, int((value >> part.shift) & part.mask) });
            break;
        }
        case RecordField::Kind::Time:
            row.append({ field.column, timeOf(record.byte(at), record.byte(at + 1)) });
            break;
        case RecordField::Kind::Group:
            break;
        // Text runs to the end of the record whatever the field's width, so it has to be the last
        // field.
        case RecordField::Kind::Text:
            row.append({ field.column, QString::fromLatin1(record.bytes().mid(at)) });
            break;
        case RecordField::Kind::HexText:
        case RecordField::Kind::Custom: {
            QByteArray bytes = QByteArray(reinterpret_cast<const char *>(record.data.data()) + at, width);
            // Reversal works on whole bytes before the hex conversion: 12 34 is stored as 3412.
            // dataOf() reverses again on the way back.
            if (field.reversed)
                std::reverse(bytes.begin(), bytes.end());
            row.append({ field.column,
                hexText(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size())) });
            break;
        }
        }
    }
    if (m_layout.oldRows == RecordLayout::OldRows::ClearedKeepingNotes)
        m_notes.appendTo(row, key);
    return row;
}

bool RecordGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        if (!storeRecord(records[k]))
            return false;
    }
    return true;
}

// Stores an item record as a new row and a text record as an update of that row. An empty item
// record means an unused slot: no row is queued, and the text that follows is dropped without an
// error.
bool RecordGroup::storeRecord(const UploadRecord &record)
{
    const QList<int> key = keyOf(record);
    if (m_layout.text && record.first == kTextFirst && record.id == m_layout.text->id) {
        // Without a stored row there is nothing for the text to update.
        if (!m_recordStored)
            return true;
        if (m_layout.text->lengthChecked && record.length == 1) {
            Log(QStringLiteral("Panel returned incorrect data length for %1 Group.")
                    .arg(m_layout.lengthName));
            return false;
        }
        const QVariant text
            = record.length == 0 ? QVariant() : QVariant(hexText(record.data.data(), record.length));
        SqlStatements::Assignments where { { QStringLiteral("AccountId"), qint64(accountId()) } };
        for (qsizetype i = 0; i < key.size(); ++i)
            where.append({ m_layout.keyColumns.at(i), key.at(i) });
        queue(SqlStatements::update(m_layout.table, { { m_layout.text->column, text } }, where));
        return true;
    }
    // Cleared before the checks, so an empty or refused record cannot pass its text on to the
    // previous row.
    m_recordStored = false;
    if (record.length == 0)
        return true;
    if (!lengthAccepted(record))
        return false;
    queue(SqlStatements::insert(m_layout.table, rowOf(record, key)));
    m_recordStored = true;
    return true;
}

// By itself this returns false, so a Group field ends dataOf() and with it the download.
bool RecordGroup::groupBytes(const RecordSet &, QByteArray &)
{
    return false;
}

bool RecordGroup::dataOf(const RecordSet &row, QByteArray &data)
{
    // Fields are written in the order of their bytes.
    const QList<int> offsets = m_layout.fieldOffsets();
    QList<qsizetype> order;
    for (qsizetype f = 0; f < offsets.size(); ++f)
        order.append(f);
    // The offsets decide only the order; the bytes are appended one after another, and a gap
    // between fields is not filled. Fields with equal offsets keep their layout order.
    std::stable_sort(
        order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return offsets.at(a) < offsets.at(b); });
    for (qsizetype f : std::as_const(order)) {
        const RecordField &field = m_layout.fields.at(f);
        switch (field.kind) {
        case RecordField::Kind::Bits: {
            quint32 value = 0;
            for (const RecordField::Part &part : field.parts) {
                // A flag sets its single bit, while a number is masked before the shift so that a
                // value too large cannot spill into the neighbouring part.
                if (part.flag)
                    value |= RowValues::flag(row, part.column) ? 1u << part.shift : 0u;
                else
                    value |= (quint32(RowValues::number(row, part.column)) & part.mask) << part.shift;
            }
            for (int b = 0; b < field.width; ++b)
                data.append(char((value >> (8 * b)) & 0xFF));
            break;
        }
        case RecordField::Kind::Time: {
            const QVariant value = row.value(field.column);
            if (value.isNull()) {
                data.append(QByteArray(2, char(0xFF)));
            } else {
                const QTime time = value.toDateTime().time();
                data.append(char(time.hour())).append(char(time.minute()));
            }
            break;
        }
        case RecordField::Kind::HexText: {
            QByteArray bytes = hexBytes(RowValues::text(row, field.column), field.maxDigits);
            if (field.reversed)
                std::reverse(bytes.begin(), bytes.end());
            data.append(bytes);
            break;
        }
        case RecordField::Kind::Text:
            data.append(RowValues::text(row, field.column).toLatin1());
            break;
        case RecordField::Kind::Custom:
            // Custom fields have their own encoder for the download only; an upload stores them as
            // plain hex text.
            data.append(field.encode(row));
            break;
        case RecordField::Kind::Group:
            if (!groupBytes(row, data))
                return false;
            break;
        }
    }
    return true;
}

std::unique_ptr<RecordSet> RecordGroup::openRows()
{
    // Only a Complete download needs rows at all. The others may start from an empty table and
    // then write each slot with length 0.
    const auto empty
        = m_layout.download == RecordLayout::Download::Complete ? EmptyRows::Refused : EmptyRows::Allowed;
    return openAccountRows(
        m_layout.table, empty, QStringList { QStringLiteral("AccountId") } + m_layout.keyColumns);
}

// Builds the item write and, if the layout has one, the text write of a slot. A null row gives
// both a length of 0, and so does a row with no data. The length is a single byte, which limits a
// record to 255 data bytes.
bool RecordGroup::writesOf(
    int segment, const QList<int> &key, const RecordSet *row, QList<QByteArray> &pieces)
{
    QByteArray item = m_layout.head(segment, key);
    QByteArray data;
    if (row && !dataOf(*row, data))
        return false;
    pieces.append(item.append(char(data.size())).append(data));
    if (m_layout.text) {
        QByteArray text = textHead(segment, key);
        const QString hex = row ? RowValues::text(*row, m_layout.text->column) : QString();
        // An overlong text is sent as empty instead of being cut short.
        if (!hex.isEmpty() && hex.size() <= m_layout.text->maxDigits) {
            const QByteArray bytes = hexBytes(hex, m_layout.text->maxDigits);
            text.append(char(bytes.size())).append(bytes);
        } else {
            text.append(char(0));
        }
        pieces.append(text);
    }
    return true;
}

bool RecordGroup::BuildDownload(BatchList &batches)
{
    if (m_layout.download == RecordLayout::Download::None)
        return false;
    auto rows = openRows();
    if (!rows || !prepareDownload())
        return false;
    QList<int> order = m_layout.downloadOrder;
    // Without an order of its own the layout's segments are written from first to last.
    if (order.isEmpty()) {
        for (int s = 0; s < m_layout.segments.size(); ++s)
            order.append(s);
    }
    KeyWalk walk(*rows, m_layout.keyColumns);
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    for (int s : std::as_const(order)) {
        for (const QList<int> &key : m_layout.slotsOf(s, limits())) {
            QList<QByteArray> pieces;
            if (m_layout.download == RecordLayout::Download::Complete) {
                // Every slot needs its row, and the rows come in slot order.
                bool found = !rows->isEOF();
                // The current row has to match the slot in each key column. For slots (1,1), (1,2)
                // and rows (1,1), (1,3) the second slot fails, and nothing is searched or skipped.
                for (qsizetype i = 0; found && i < key.size(); ++i)
                    found = RowValues::number(*rows, m_layout.keyColumns.at(i)) == key.at(i);
                if (!found) {
                    Log(QStringLiteral("Missing Data in %1 Table For Current Account").arg(m_layout.table));
                    return false;
                }
                if (!writesOf(s, key, rows.get(), pieces))
                    return false;
                rows->moveNext();
            } else if (m_layout.pairing == RecordLayout::Pairing::OneRowPerSlot) {
                // Only the first key column is compared, and -1 marks the end of the rows. With
                // slots 1, 2, 3 and rows 1, 3, slot 2 sees row 3, is written empty and leaves the
                // row in place for slot 3.
                int rowKey = -1;
                if (!rows->isEOF()) {
                    const QVariant value = rows->value(m_layout.keyColumns.first());
                    if (value.isNull())
                        return false;
                    rowKey = value.toInt() & 0xFFFF;
                }
                const bool written
                    = rowKey == key.first() && (!m_layout.writable || m_layout.writable(*rows));
                if (!writesOf(s, key, written ? rows.get() : nullptr, pieces))
                    return false;
                if (rowKey >= 0 && rowKey <= key.first())
                    rows->moveNext();
            } else {
                const bool found = walk.seek(key);
                // A row that exists but is not writable is sent as an empty slot, yet it still
                // counts as found, so the walk moves past it.
                const bool written = found && (!m_layout.writable || m_layout.writable(*rows));
                if (!writesOf(s, key, written ? rows.get() : nullptr, pieces))
                    return false;
                if (found)
                    walk.next();
            }
            // Item and text are added as separate pieces, so a full body may end between them but
            // not inside one.
            for (const QByteArray &piece : std::as_const(pieces))
                builder.add(piece);
        }
    }
    builder.finish();
    return true;
}
