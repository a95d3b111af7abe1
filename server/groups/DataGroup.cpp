/*
 * Holds what the data groups share: default answers for the transfer steps, conversions between
 * table columns and panel bytes, and access to the account's rows. For groups driven by an
 * ItemTable, AppendItemReads() asks for the items, appendItemValue() turns an answer into a column
 * assignment, and AppendItemWrites() does the reverse for a download. Rows are read at once
 * through m_context.connection, but changes are only queued in m_context.queuedSql, so the order
 * of the queue() calls is the order of the statements.
 */
#include "DataGroup.h"

#include "GroupsLogging.h"
#include "KeptNotes.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"
#include "server/link/PortLog.h"

#include <QDateTime>

DataGroup::DataGroup(GroupTitles titles)
    : m_titles(std::move(titles))
{
}

DataGroup::~DataGroup() = default;

// The three Build functions return false unless a group overrides them, so a direction it does not
// support counts as refused.
bool DataGroup::BuildUploadRequests(BatchList &)
{
    return false;
}

bool DataGroup::BuildDownload(BatchList &)
{
    return false;
}

bool DataGroup::BuildCommands(BatchList &)
{
    return false;
}

// Nothing to parse counts as success, unlike the Build functions above.
bool DataGroup::ParseReplies(const UploadRecord *, int)
{
    return true;
}

int DataGroup::ReplyLength(uint8_t, uint16_t) const
{
    return 0;
}

uint8_t DataGroup::ParseHexNumber(QChar high, QChar low)
{
    // A character that is no hexadecimal digit counts as 0.
    const auto digit = [](QChar c) { return QStringView(&c, 1).toInt(nullptr, 16); };
    // "4F" gives 4 * 16 + 15 = 79, and "G7" gives 7.
    return uint8_t(digit(high) * 16 + digit(low));
}

QChar DataGroup::HexDigit(int value)
{
    // The mask keeps the low four bits, so hexText() can pass a whole byte for its second digit.
    return QLatin1Char("0123456789ABCDEF"[value & 0x0F]);
}

QString DataGroup::hexText(const uint8_t *bytes, int count)
{
    QString text;
    text.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        text.append(HexDigit(bytes[i] >> 4)).append(HexDigit(bytes[i]));
    return text;
}

QByteArray DataGroup::hexBytes(const QString &text, int maxDigits)
{
    const int digits = int(qMin<qsizetype>(text.size(), maxDigits));
    QByteArray bytes;
    // Digits are taken in pairs and an odd last one is dropped: "A1B" gives the single byte A1.
    for (int i = 0; i + 1 < digits; i += 2)
        bytes.append(char(ParseHexNumber(text.at(i), text.at(i + 1))));
    return bytes;
}

// Returns the reply bytes asked for by the last body alone, not by all of them; that is the number
// BatchBuilder::resume() takes to go on filling that body.
int DataGroup::AppendItemReads(BatchList &batches, const ItemTable &table, uint8_t block)
{
    QByteArray batch;
    int total = 0;
    for (int i = 0; i < table.Count(); ++i) {
        const ItemEntry entry = table.EntryAt(i);
        const int r = ReplyLength(block, entry.number());
        // The request test counts the three bytes of this read and 8 more; the reply test keeps
        // the same 8 free.
        if (batch.size() + 11 > requestLimit() || total + r + 8 > replyLimit()) {
            batches.append(batch);
            batch.clear();
            total = 0;
        }
        batch.append(char(block)).append(char(entry.number() & 0xFF)).append(char(entry.number() >> 8));
        total += r;
    }
    batches.append(batch);
    return total;
}

namespace
{
// A column's value as a number item carries it; false for NULL or no number.
bool numberOf(const QVariant &value, int *n)
{
    // Stays false for NULL, as toInt() is not called then.
    bool ok = false;
    *n = value.isNull() ? 0 : value.toInt(&ok);
    return ok;
}
} // namespace

// Writes each item as block, number (low byte first), length and data. It returns false at the
// first column that is missing or cannot be converted; bodies filled up to then are already in the
// list.
bool DataGroup::AppendItemWrites(
    BatchList &batches, const ItemTable &table, uint8_t block, const RecordSet &row)
{
    QByteArray batch;
    for (int i = 0; i < table.Count(); ++i) {
        const ItemEntry entry = table.EntryAt(i);
        if (batch.size() + 36 > requestLimit()) {
            batches.append(batch);
            batch.clear();
        }
        const QVariant value = row.value(entry.column);
        if (!value.isValid())
            return false;
        QByteArray head;
        head.append(char(block)).append(char(entry.number() & 0xFF)).append(char(entry.number() >> 8));
        switch (entry.kind()) {
        case ItemKind::Flag:
        case ItemKind::Byte: {
            int n = 0;
            if (!numberOf(value, &n))
                return false;
            // A flag is sent as 1 for any number but 0; a byte keeps its low eight bits.
            const int byte = entry.kind() == ItemKind::Flag ? (n != 0 ? 1 : 0) : n;
            batch.append(head).append(char(1)).append(char(byte & 0xFF));
            break;
        }
        case ItemKind::Word: {
            int n = 0;
            if (!numberOf(value, &n))
                return false;
            // Low byte first, as itemValue() reads it: 300 is sent as 02 2C 01, the 02 being the
            // length.
            batch.append(head).append(char(2)).append(char(n & 0xFF)).append(char((n >> 8) & 0xFF));
            break;
        }
        case ItemKind::Time: {
            if (value.isNull())
                break; // no time: the item is left out
            const QDateTime when = value.toDateTime();
            if (!when.isValid())
                return false;
            // Hour, then minute: 14:30 is sent as 02 0E 1E.
            batch.append(head)
                .append(char(2))
                .append(char(when.time().hour()))
                .append(char(when.time().minute()));
            break;
        }
        case ItemKind::Digits: {
            // NULL is sent as length 0, which itemValue() turns back into NULL. 255 is the most
            // the length byte can hold.
            const QByteArray text = value.isNull() ? QByteArray() : value.toString().toLatin1().left(255);
            batch.append(head).append(char(text.size())).append(text);
            break;
        }
        default:
            break;
        }
    }
    if (!batch.isEmpty())
        batches.append(batch);
    return true;
}

// Holds the last body back in pending, so that the items of several calls can share one; the
// caller has to append what is left in pending at the end.
bool DataGroup::AppendItemWritesToPending(
    BatchList &batches, QByteArray &pending, const ItemTable &table, uint8_t block, const RecordSet &row)
{
    if (!AppendItemWrites(batches, table, block, row) || batches.isEmpty())
        return false;
    const QByteArray last = batches.takeLast();
    // With a limit of 200, 100 pending bytes and 90 new ones need 206 with the 16 spare, so the
    // pending body goes out and the new one takes its place.
    if (pending.size() + last.size() + 16 > requestLimit()) {
        batches.append(pending);
        pending = last;
    } else {
        pending += last;
    }
    return true;
}

std::unique_ptr<RecordSet> DataGroup::OpenTable(const QString &table, const QStringList &keys)
{
    // The name goes into the SQL text and cannot be bound, so only tables known to the catalog are
    // accepted; the account id is bound by openQuery().
    const TableDef *def = TableCatalog::table(table);
    if (!m_context.connection.isOpen() || !def) {
        Log(QStringLiteral("Error in Opening a Table in Database"));
        return nullptr;
    }
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                      .arg(TableCatalog::quoted(def->name), def->quotedColumn(QStringLiteral("AccountId")));
    if (!keys.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + def->quotedColumns(keys);
    auto set = openQuery(sql);
    if (!set)
        Log(QStringLiteral("Error in Opening a Table in Database"));
    return set;
}

std::unique_ptr<RecordSet> DataGroup::openAccountRows(
    const QString &table, EmptyRows empty, const QStringList &keys)
{
    auto rows = OpenTable(table, keys);
    if (!rows) {
        Log(QStringLiteral("Error in Opening %1 Table in Database").arg(table));
        return nullptr;
    }
    // Refused is for tables the caller cannot do without, such as tblCustomer in
    // AccessoryGroup::BuildDownload().
    if (empty == EmptyRows::Refused && rows->isEOF()) {
        Log(QStringLiteral("Found No Data in %1 Table For Current Account").arg(table));
        return nullptr;
    }
    return rows;
}

bool DataGroup::keepNotesAndClearRows(KeptNotes &notes, const QString &table, const QStringList &keys)
{
    // The notes are read now while the deletion is only queued, so they are in memory before the
    // rows go. If reading fails, no deletion is queued.
    if (!notes.load(m_context.connection, table, keys, accountId())) {
        Log(QStringLiteral("Error in Opening %1 Table in Database").arg(table));
        return false;
    }
    queue(SqlStatements::deleteAccountRows(table, accountId()));
    return true;
}

// The SQL must have exactly one placeholder, which receives the account id. A database error is
// logged and becomes a null result, so callers test the pointer and need no handler.
std::unique_ptr<RecordSet> DataGroup::openQuery(const QString &sql)
{
    if (!m_context.connection.isOpen())
        return nullptr;
    auto set = std::make_unique<RecordSet>();
    try {
        set->open(m_context.connection, sql, { QVariant(qint64(accountId())) });
    } catch (const DbError &error) {
        qCWarning(lcGroups) << "query failed:" << error.text();
        return nullptr;
    }
    return set;
}

bool DataGroup::itemValue(const ItemEntry &entry, const UploadRecord &record, QVariant *value)
{
    // A word of 2C 01 gives 44 + 256 = 300, and a single byte counts as the low one. A time of one
    // byte holds minutes only, an empty one is 00:00, and more than two bytes are an error.
    const int n = record.length;
    const uint8_t d0 = record.byte(0);
    const uint8_t d1 = record.byte(1);
    switch (entry.kind()) {
    case ItemKind::Word:
        *value = int(d0) + (n >= 2 ? 256 * int(d1) : 0);
        return true;
    case ItemKind::Time:
        if (n > 2)
            return false;
        if (n == 0)
            *value = SqlStatements::timeOfDay(0, 0);
        else if (n == 1)
            *value = SqlStatements::timeOfDay(0, d0);
        else
            *value = SqlStatements::timeOfDay(d0, d1);
        return true;
    case ItemKind::Digits:
        *value = n == 0 ? QVariant(QMetaType::fromType<QString>())
                        : QVariant(QString::fromLatin1(record.bytes()));
        return true;
    default:
        *value = int(d0);
        return true;
    }
}

bool DataGroup::appendItemValue(
    const ItemTable &table, const UploadRecord &record, SqlStatements::Assignments &items)
{
    const ItemEntry entry = table.FindEntry(record.id);
    // An item that the table does not list is skipped and counts as success; false is left for
    // values that cannot be converted.
    if (entry.isEmpty())
        return true;
    QVariant value;
    if (!itemValue(entry, record, &value))
        return false;
    items.append({ entry.column, value });
    return true;
}

void DataGroup::queue(const QueuedStatement &statement)
{
    // Without a queue in the context the statement is dropped silently.
    if (m_context.queuedSql)
        m_context.queuedSql->append(statement);
}

void DataGroup::Log(const QString &text) const
{
    PortLog::instance()->log(m_context.accountId, m_context.portName, text);
}
