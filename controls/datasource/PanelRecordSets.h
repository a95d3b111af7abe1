#pragma once

#include "platform/db/DbConnection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class AccountCacheFolder;
class RecordSet;

// The record sets of one account's open data groups, under keys, in the
// order they were added. Opens a whole per-account table for the account,
// and writes every record set to cache files before a save so that a failed
// save can be undone in memory.
//
// Each collection caches in a folder of its own under the program folder's
// temp/, so that two data sources of one program never empty or overwrite
// each other's files. The folder (0700) and its files (0600, they hold access
// codes) are removed when the collection is destroyed; each caching and each
// release also removes the folders that earlier, killed runs left behind.
class PanelRecordSets : public QObject
{
    Q_OBJECT

public:
    // The collection's numbered errors (0x80040200 + n).
    enum Error {
        InvalidAccountId = 25, // "Invalid AccountId(<=0)."
        CollectionReadOnly = 26, // AccountId or Connection set while record sets are held
        NotConfigured = 27, // no connection or AccountId; or no record set to add
        NoTableName = 28, // "A table name must be specified"
        TableOpen = 29, // "Error opening " table " table."
        Caching = 30, // "Error caching files."
        Restoring = 31, // "Error restoring data"
    };

    explicit PanelRecordSets(QObject *parent = nullptr);
    ~PanelRecordSets() override;

    qint32 accountId() const { return m_accountId; }
    // Throws 25 for a value of 0 or less, 26 once a record set is held.
    void setAccountId(qint32 accountId);
    DbConnection connection() const { return m_connection; }
    // Throws 26 once a record set is held.
    void setConnection(const DbConnection &connection);

    int recordSetCount() const { return int(m_entries.size()); }

    // Opens every row of the account in table (all columns, key-only update
    // criteria from the table catalog) and holds it under key (the table
    // name when empty). The new record set is a child of this collection.
    // Throws 27, 28 or 29.
    RecordSet *add(const QString &tableName, const QString &key = {});
    // Holds a record set opened elsewhere. Throws 27 for nullptr.
    RecordSet *addRecordSet(RecordSet *recordSet, const QString &key);
    // Takes the record set of key out of the collection (it stays open).
    void remove(const QString &key);
    RecordSet *recordSet(const QString &key) const;
    // The record sets in collection order.
    QList<RecordSet *> recordSets() const;

    // Writes record set n (counted from 1) to the file "n" of the cache
    // folder, after emptying it. Throws 30.
    void cache2Files();
    // Reopens every record set in place from its cache file: rows, values
    // read from the database and pending changes as they were cached, with
    // each record set's sort, filter and position kept. Throws 31.
    void restoreFromCacheFiles();
    // The folder this collection caches in (empty before the first caching).
    QString cacheFolder() const;

private:
    void clearCacheFolder();
    RecordSet *openTable(const QString &tableName);

    struct Entry {
        QString key;
        RecordSet *recordSet;
    };
    qint32 m_accountId = 0;
    DbConnection m_connection;
    bool m_hasConnection = false;
    QList<Entry> m_entries;
    std::unique_ptr<AccountCacheFolder> m_cacheDir;
};
