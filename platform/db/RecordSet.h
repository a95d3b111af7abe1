#pragma once

#include "DbConnection.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// A client-side, static, batch-optimistic record set: a query's rows held in
// memory with a cursor, edited as pending changes and sent back by
// updateBatch() with key-only update criteria inside the caller's
// transaction. Clones share the rows (and their pending changes) and have
// their own cursor, sort and filter.
//
// Field names match without regard to case. Positions and bookmarks refer to
// the rows visible through the current filter and sort.
//
// A deleted row stays the current row (its values can no longer be read)
// until the cursor moves; moveNext() then goes to the row that followed it.
// Values written to a field are converted to the field's type (a Boolean
// into a Yes/No column becomes -1 or 0); a value that does not convert is a
// DbError and changes nothing.
class RecordSet : public QObject
{
    Q_OBJECT

public:
    enum class RowStatus { Unmodified, Modified, New, Deleted };
    Q_ENUM(RowStatus)

    // A bookmark names one row for the life of the rows (clones share them).
    using Bookmark = qint64;
    static constexpr Bookmark NoBookmark = -1;

    // A read-only view of one row, handed to filter and find predicates.
    class Row
    {
    public:
        QVariant value(const QString &field) const;
        QVariant value(int column) const;
        RowStatus status() const;
        Bookmark bookmark() const;

    private:
        friend class RecordSet;
        Row(const RecordSet *set, int storedRow)
            : m_set(set)
            , m_row(storedRow)
        {
        }
        const RecordSet *m_set;
        int m_row;
    };
    using Predicate = std::function<bool(const Row &)>;

    explicit RecordSet(QObject *parent = nullptr);
    ~RecordSet() override;

    // Reads the rows of a SELECT. updateTable names the table that
    // updateBatch() writes; keyColumns are the update criteria (when empty,
    // the table's primary key as the catalog or the driver reports it).
    // An autonumber key of an added row is read back after updateBatch().
    void open(DbConnection connection, const QString &sql, const QVariantList &params = {},
        const QString &updateTable = {}, const QStringList &keyColumns = {});
    // requery() and openFile() replace the rows in place: every clone sees
    // the new rows and goes to its first row (keeping its sort and filter).
    // close() leaves the clones with the rows they had.
    void requery();
    void close();
    bool isOpen() const;

    DbConnection connection() const;
    void setConnection(DbConnection connection); // attach to another connection (after openFile)
    QString updateTable() const;
    QStringList keyColumns() const;

    // Fields
    int fieldCount() const;
    QString fieldName(int column) const;
    int fieldIndex(const QString &field) const; // -1 when absent
    QMetaType fieldType(int column) const;
    // A column of the update table that the record set may write (not an
    // autonumber, not a computed or joined column).
    bool isFieldUpdatable(int column) const;
    QVariant value(
        const QString &field) const; // current row; throws DbError when no current row or no such field
    QVariant value(int column) const;
    QVariant originalValue(const QString &field) const; // as read from the database
    void setValue(const QString &field, const QVariant &value); // a pending change of the current row
    void setValue(int column, const QVariant &value);
    RowStatus status() const; // of the current row

    // Navigation over the visible rows
    int recordCount() const;
    bool isBOF() const;
    bool isEOF() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows); // move(0) ends an edit in progress on the current row
    int absolutePosition() const; // 0-based; -1 at BOF or EOF
    void setAbsolutePosition(int position);
    Bookmark bookmark() const;
    void setBookmark(Bookmark bookmark);
    // The visible row at a position, without moving the cursor (for grids).
    Row row(int position) const;

    // Sort: "Field [ASC|DESC], Field2 ..."; an empty text removes it.
    void setSort(const QString &sort);
    QString sort() const;
    // Filter: a predicate over rows, never text built from input. An empty
    // predicate removes it. Moves to the first visible row.
    void setFilter(Predicate predicate);
    void clearFilter();
    bool isFiltered() const;
    Predicate filter() const;
    // Forward search from the current row (inclusive) or, with fromStart, from
    // the first row; leaves the cursor on the match or at EOF.
    bool find(const Predicate &predicate, bool fromStart = false);

    std::unique_ptr<RecordSet> clone() const;

    // Pending changes
    void addNew(); // appends a row and makes it current
    void deleteRecord(); // marks the current row deleted and hides it
    bool hasPendingChanges() const;
    // Sends every pending change through the record set's connection in the
    // caller's transaction (key-only criteria: an update names the key
    // columns' values as read and sets only the columns that changed; rows
    // are deleted first, then updated, then added). Without a transaction
    // of the caller the batch is a transaction of its own; within one, a
    // failed batch is taken back to where it began. Throws DbError; on failure the
    // rows keep their pending changes. On success they become unmodified and
    // added rows carry their autonumber.
    void updateBatch();
    void cancelBatch();

    // Persistence: the rows, the values read from the database, the current
    // values and each row's status, restored exactly by openFile(). The file
    // does not depend on the filter. It is written under another name and
    // renamed into place, so that the file at path is always either the
    // previous one or the whole new one, and is readable by its owner only.
    enum SaveOption {
        NoSaveOption = 0x0,
        // Do not wait for the file to reach the disk: for files that only
        // need to outlive the process's own next step (the cache of a save),
        // not a crash of the computer.
        NoSync = 0x1,
    };
    Q_DECLARE_FLAGS(SaveOptions, SaveOption)
    Q_FLAG(SaveOptions)
    void save(const QString &path, SaveOptions options = NoSaveOption) const;
    void openFile(const QString &path);

Q_SIGNALS:
    void opened(); // rows loaded (open, requery, openFile)
    void currentChanged(); // the current row moved
    void valueChanged(int column); // a field of the current row changed
    void rowsChanged(); // rows added, deleted, sorted or filtered
    void dataChanged(int position, int column); // a field of a visible row changed (through any clone)

private:
    struct Shared;
    struct Cursor;
    struct SortKey;

    void attach(std::shared_ptr<Shared> shared);
    static void load(Shared &shared);
    static QString inferredTable(const class QSqlRecord &record, const QString &sql);
    int currentRow() const; // stored index of the current row (a deleted one too), -1 at BOF or EOF
    int readableRow() const; // the same, throwing when there is no row to read or write
    int checkedColumn(const QString &field) const;
    void moveTo(int position);
    void rebuildVisible(Cursor &cursor) const;
    void refreshAll();

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Cursor> m_cursor;
    friend class Row;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RecordSet::SaveOptions)
