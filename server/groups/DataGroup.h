#pragma once

#include "ItemTable.h"
#include "SqlStatements.h"
#include "UploadRecord.h"
#include "server/link/GroupTransfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class KeptNotes;
class RecordSet;

using BatchList = QList<QByteArray>;

// What a group transfer gives each of its groups before any operation runs.
struct DataGroupContext {
    DbConnection connection;
    quint32 accountId = 0;
    const PanelLimits *limits = nullptr;
    QueuedSqlList *queuedSql = nullptr;
    int replyLimit = 0;
    int requestLimit = 0;
    QString portName;
};

// What the port's Status item shows while a group is under way, per
// direction.
struct GroupTitles {
    QString upload;
    QString download;
    QString commands = QStringLiteral(" ");
};

// One category of panel programming and the code that moves it between the
// panel and the account's tables: request bodies for an upload, write bodies
// for a download, statements from the panel's replies. A group lives for one
// direction of one call and runs on the transfer's worker thread. A group
// overrides only the operations it has: by default it has no request bodies
// in any direction (false) and no reply records to parse.
class DataGroup
{
public:
    explicit DataGroup(GroupTitles titles);
    virtual ~DataGroup();
    DataGroup(const DataGroup &) = delete;
    DataGroup &operator=(const DataGroup &) = delete;

    void Attach(const DataGroupContext &context) { m_context = context; }
    const DataGroupContext &context() const { return m_context; }

    // Queues the statements that clear the account's old rows and appends
    // the bodies that read the group from the panel.
    virtual bool BuildUploadRequests(BatchList &batches);
    // Appends the bodies that write the account's rows into the panel.
    virtual bool BuildDownload(BatchList &batches);
    virtual bool BuildCommands(BatchList &batches);
    // Turns one slice of reply records into queued statements; false when a
    // record is not what the group expects.
    virtual bool ParseReplies(const UploadRecord *records, int count);
    QString GetUploadTitle() const { return m_titles.upload; }
    QString GetDownloadTitle() const { return m_titles.download; }
    QString GetCommandTitle() const { return m_titles.commands; }
    // The bytes of the reply element the panel returns for one request
    // element of this group.
    virtual int ReplyLength(uint8_t first, uint16_t id) const;

    // Two characters read as a base-16 number, 0 to 255 (a character that is
    // no hexadecimal digit counts as 0).
    static uint8_t ParseHexNumber(QChar high, QChar low);
    static QChar HexDigit(int value);
    // Bytes as upper-case hexadecimal text, high digit first.
    static QString hexText(const uint8_t *bytes, int count);
    // The first maxDigits digits of text as bytes, two digits each (an odd
    // last digit is not sent).
    static QByteArray hexBytes(const QString &text, int maxDigits);

protected:
    quint32 accountId() const { return m_context.accountId; }
    quint16 limit(PanelLimits::Word word) const
    {
        return m_context.limits ? m_context.limits->word(word) : 0;
    }
    int replyLimit() const { return m_context.replyLimit; }
    int requestLimit() const { return m_context.requestLimit; }
    DbConnection &connection() { return m_context.connection; }

    // Item reads of every entry of the table in item block `block`; returns
    // the reply total of the last batch, which is always appended.
    int AppendItemReads(BatchList &batches, const ItemTable &table, uint8_t block);
    // Item writes of every entry from the current row of the record set;
    // false when a column holds no value that the item can carry.
    bool AppendItemWrites(BatchList &batches, const ItemTable &table, uint8_t block, const RecordSet &row);
    // AppendItemWrites for a group that sends more than item writes in one
    // body: the last batch of the writes joins the pending body when both fit
    // with room to spare, or else the pending body is sent and the last batch
    // becomes it. False when the row cannot be written.
    bool AppendItemWritesToPending(
        BatchList &batches, QByteArray &pending, const ItemTable &table, uint8_t block, const RecordSet &row);
    // The account's rows of a table, sorted by the key columns; null after a
    // log row when the table cannot be read.
    std::unique_ptr<RecordSet> OpenTable(const QString &table, const QStringList &keys = {});
    // Whether a download can go on when the account has no rows in a table.
    enum class EmptyRows { Allowed, Refused };
    // OpenTable for a download: the log names the table when it cannot be
    // read and, with EmptyRows::Refused, when the account has no rows in it;
    // null in both cases.
    std::unique_ptr<RecordSet> openAccountRows(
        const QString &table, EmptyRows empty, const QStringList &keys = {});
    // The first step of an upload that replaces the account's rows of a
    // table: keeps the operators' notes by the key columns, then queues the
    // delete of the old rows. False, after the table's open error is logged
    // and with nothing queued, when the notes cannot be read.
    bool keepNotesAndClearRows(KeptNotes &notes, const QString &table, const QStringList &keys);
    // Runs a query of the account's rows (the group's own SQL, with the
    // AccountId bound as the first parameter); null when it fails.
    std::unique_ptr<RecordSet> openQuery(const QString &sql);

    // The value of an item record for its entry, as its column stores it.
    // False when the record cannot be an item of that kind (a time of more
    // than two bytes). A value that the column cannot hold (a time byte out
    // of range) becomes NULL.
    static bool itemValue(const ItemEntry &entry, const UploadRecord &record, QVariant *value);
    // Appends the column and value of an item record of the table; a record
    // the table has no entry for is passed over. False as itemValue().
    static bool appendItemValue(
        const ItemTable &table, const UploadRecord &record, SqlStatements::Assignments &items);

    void queue(const QueuedStatement &statement);
    void Log(const QString &text) const;

private:
    GroupTitles m_titles;
    DataGroupContext m_context;
};
