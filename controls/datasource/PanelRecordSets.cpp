/*
 * Keeps an ordered list of keyed record sets for one account, and can write them all to files and
 * load them back. The account and the connection are set first; add() then opens a table through
 * openTable(), while addRecordSet() takes a record set made elsewhere. Both setters refuse while
 * the list holds an entry, so everything that add() opened shares one account and one connection.
 * cache2Files() names its files by place in the list and restoreFromCacheFiles() looks them up by
 * the same places, so the list must stay unchanged between the two calls.
 */
#include "PanelRecordSets.h"

#include "AccountCacheFolder.h"
#include "common/KorvelError.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordSets, "korvel.datasource.cache")

namespace
{

constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

PanelRecordSets::PanelRecordSets(QObject *parent)
    : QObject(parent)
{
}

PanelRecordSets::~PanelRecordSets()
{
    m_cacheDir.reset();
    AccountCacheFolder::removeLeftovers();
}

void PanelRecordSets::setAccountId(qint32 accountId)
{
    if (accountId <= 0)
        throw KorvelError(InvalidAccountId, QStringLiteral("Invalid AccountId(<=0)."));
    if (!m_entries.isEmpty())
        throw KorvelError(CollectionReadOnly,
            QStringLiteral("AccountId is a read only property - collection contains records."));
    m_accountId = accountId;
}

void PanelRecordSets::setConnection(const DbConnection &connection)
{
    if (!m_entries.isEmpty())
        throw KorvelError(CollectionReadOnly,
            QStringLiteral("Connection is a read only property - collection contains records."));
    m_connection = connection;
    m_hasConnection = true;
}

RecordSet *PanelRecordSets::add(const QString &tableName, const QString &key)
{
    if (!m_hasConnection || m_accountId <= 0)
        throw KorvelError(NotConfigured, QStringLiteral("Connection property or AccountId not set."));
    // openTable() throws before anything is appended, so a failed open leaves the list as it was.
    RecordSet *recordSet = openTable(tableName);
    m_entries.append({ key.isEmpty() ? tableName : key, recordSet });
    return recordSet;
}

RecordSet *PanelRecordSets::addRecordSet(RecordSet *recordSet, const QString &key)
{
    if (!recordSet)
        throw KorvelError(NotConfigured, QStringLiteral("Cann't add uninitialized recordset."));
    // Keys are not checked for duplicates, here or in add(). recordSet() and remove() take the
    // first match, so a later entry with the same key is found only after the earlier one is
    // removed.
    m_entries.append({ key, recordSet });
    return recordSet;
}

void PanelRecordSets::remove(const QString &key)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).key == key) {
            m_entries.removeAt(i);
            return;
        }
    }
}

RecordSet *PanelRecordSets::recordSet(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.key == key)
            return entry.recordSet;
    }
    return nullptr;
}

QList<RecordSet *> PanelRecordSets::recordSets() const
{
    QList<RecordSet *> sets;
    sets.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        sets.append(entry.recordSet);
    return sets;
}

RecordSet *PanelRecordSets::openTable(const QString &tableName)
{
    if (tableName.isEmpty())
        throw KorvelError(NoTableName, QStringLiteral("A table name must be specified"));
    // Only the data source's fixed table names reach here, and they must be
    // tables of the catalog: no outside text enters the statement.
    const TableDef *table = TableCatalog::table(tableName);
    // The collection is the parent from the start, yet the unique_ptr deletes the record set if
    // opening throws. On success release() leaves it to the parent.
    auto recordSet = std::make_unique<RecordSet>(this);
    try {
        // Thrown inside the try block, so that an unknown table is logged and reported as
        // TableOpen, like a failed query.
        if (!table)
            throw std::runtime_error("table not in the catalog");
        // The two-argument arg() fills both places in one pass, so text in the first name is never
        // taken for the second place. The account number is bound to the question mark.
        const QString sql
            = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                  .arg(TableCatalog::quoted(table->name), TableCatalog::quoted(QStringLiteral("AccountId")));
        recordSet->open(m_connection, sql, { m_accountId }, table->name, table->primaryKey);
    } catch (const std::exception &error) {
        qCWarning(lcRecordSets) << "opening" << tableName << "failed:" << error.what();
        throw KorvelError(
            TableOpen, QStringLiteral("Error opening ") + tableName + QStringLiteral(" table."));
    }
    return recordSet.release();
}

QString PanelRecordSets::cacheFolder() const
{
    return m_cacheDir ? m_cacheDir->path() : QString();
}

void PanelRecordSets::clearCacheFolder()
{
    AccountCacheFolder::removeLeftovers();
    // A folder that still exists is emptied and kept, so cacheFolder() stays the same; if it is
    // gone from the disk, a new one takes its place.
    if (m_cacheDir && m_cacheDir->exists()) {
        m_cacheDir->clear();
        return;
    }
    m_cacheDir.reset();
    m_cacheDir = std::make_unique<AccountCacheFolder>();
}

void PanelRecordSets::cache2Files()
{
    try {
        clearCacheFolder();
        const QDir folder(m_cacheDir->path());
        for (qsizetype n = 0; n < m_entries.size(); ++n) {
            const QString path = folder.filePath(QString::number(n + 1));
            // The files only restore the record sets after a failed save
            // within this process: they need not wait for the disk.
            m_entries.at(n).recordSet->save(path, RecordSet::NoSync);
            if (!QFile::setPermissions(path, OwnerOnlyFile))
                throw std::runtime_error("cannot restrict a cache file");
        }
    } catch (const std::exception &error) {
        qCWarning(lcRecordSets) << "caching failed:" << error.what();
        throw KorvelError(Caching, QStringLiteral("Error caching files."));
    }
}

void PanelRecordSets::restoreFromCacheFiles()
{
    try {
        if (!m_cacheDir)
            throw std::runtime_error("nothing was cached");
        const QDir folder(m_cacheDir->path());
        for (qsizetype n = 0; n < m_entries.size(); ++n) {
            RecordSet *recordSet = m_entries.at(n).recordSet;
            // These three are read before openFile() reloads the record set in place, and are put
            // back afterwards.
            const QString sort = recordSet->sort();
            const RecordSet::Predicate filter = recordSet->filter();
            const int position = recordSet->absolutePosition();
            recordSet->openFile(folder.filePath(QString::number(n + 1)));
            recordSet->setConnection(m_connection);
            if (!sort.isEmpty())
                recordSet->setSort(sort);
            if (filter)
                recordSet->setFilter(filter);
            // The count is taken after the reload and the filter. With 5 records, position 4 is
            // restored, while 5 or a negative one is skipped.
            if (position >= 0 && position < recordSet->recordCount())
                recordSet->setAbsolutePosition(position);
        }
    } catch (const std::exception &error) {
        qCWarning(lcRecordSets) << "restoring failed:" << error.what();
        throw KorvelError(Restoring, QStringLiteral("Error restoring data"));
    }
}
