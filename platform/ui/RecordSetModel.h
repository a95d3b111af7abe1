#pragma once

#include "GridColumn.h"
#include "platform/db/RecordSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>

// A table model over a RecordSet, driven by a column table. The model's rows
// are the record set's visible rows (through its filter and sort), and the
// record set's cursor is the grid's current row.
//
// Edits are held as one pending row edit, as a data-bound grid holds them:
// they show at once, and reach the record set when the operator leaves the
// row (setCurrentRow) or when commitPendingEdit() writes them; a field is
// written only when its value really changed. Locked columns refuse edits.
//
// A value written into a row through a clone of the record set repaints
// that row. A page's model may override data() and flags() for cells that
// depend on their row (colours, tips, locks), reading the row through value().
//
// Clicking a header (toggleSort) sorts the record set by the column's field,
// or the key column for a column without one: ascending, or descending when
// it is already sorted ascending by that key.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QString keyColumn READ keyColumn WRITE setKeyColumn)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    // The stored value of a cell, pending edit included; setData with this
    // role takes a stored value as it is (a dialog's result).
    static constexpr int StoredValueRole = Qt::UserRole + 1;

    explicit RecordSetModel(QObject *parent = nullptr);
    ~RecordSetModel() override;

    // The record set is not owned; the model follows it until it is
    // replaced, detached or destroyed.
    void setRecordSet(RecordSet *recordSet);
    RecordSet *recordSet() const;

    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const { return m_columns; }
    const GridColumn &column(int index) const { return m_columns.at(index); }
    int columnIndex(const QString &field) const; // -1 when no column shows it
    // Replaces the value list of a list column (e.g. partition choices
    // once the number of partitions is known).
    void setColumnItems(int column, const QList<GridValueItem> &items);
    // Replaces the most characters a text column takes (a code length the
    // account sets), for the cells edited from now on.
    void setColumnLength(int column, int maxLength);

    QString keyColumn() const { return m_keyColumn; }
    void setKeyColumn(const QString &field) { m_keyColumn = field; }
    // How a header click compares the current sort with the column's
    // ascending sort (most grids: without regard to case).
    Qt::CaseSensitivity sortComparison() const { return m_sortComparison; }
    void setSortComparison(Qt::CaseSensitivity comparison) { m_sortComparison = comparison; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The record set's current row (-1 at BOF/EOF or without a record set).
    int currentRow() const;
    // Writes a pending edit of another row, then moves the record set's cursor.
    void setCurrentRow(int row);

    bool hasPendingEdit() const { return m_pendingBookmark != RecordSet::NoBookmark; }
    // Writes the pending row edit into the record set. False when it could
    // not be written (the edit is then dropped, and editRefused tells why).
    bool commitPendingEdit();
    void cancelPendingEdit();

    // The sort a header click on this column gives next.
    QString nextSort(int column) const;
    // The header click: commits a pending edit, then sorts; the current row
    // stays on the same record.
    void toggleSort(int column);

    // Lets go of the record set while it is saved and takes it up again
    // afterwards (the rows are re-read).
    void detach();
    void attach();
    bool isDetached() const { return m_detached; }

    // Re-reads every cell (after rows were changed through a clone).
    void refresh();

    // The entries a list column offers in a row: the column's own, unless a
    // page's model gives each row its own (the cell shows and edits them).
    virtual QList<GridValueItem> valueItems(int row, int column) const;

    // The bookmark of a row (NoBookmark outside the rows).
    RecordSet::Bookmark bookmarkAt(int row) const;
    // The row of a bookmark, -1 when it is not among the rows.
    int rowOf(RecordSet::Bookmark bookmark) const;

Q_SIGNALS:
    void currentRowChanged(int row);
    void editRefused(int row, int column, const QString &message);

protected:
    // A field of a row as the grid shows it (a pending edit included).
    QVariant value(int row, const QString &field) const { return storedValue(row, field); }

private:
    void connectRecordSet();
    void disconnectRecordSet();
    void onRowsChanged();
    void onCurrentChanged();
    void onValueChanged(int column);
    QVariant storedValue(int row, const QString &field) const;
    void onDataChanged(int position, int column);
    bool isPendingRow(int row) const;
    int pendingRow() const;

    QPointer<RecordSet> m_recordSet;
    QList<GridColumn> m_columns;
    QString m_keyColumn;
    bool m_readOnly = false;
    Qt::CaseSensitivity m_sortComparison = Qt::CaseInsensitive;
    bool m_detached = false;
    bool m_committing = false;
    RecordSet::Bookmark m_pendingBookmark = RecordSet::NoBookmark;
    QHash<QString, QVariant> m_pending; // field (lower case) -> stored value
    QList<QMetaObject::Connection> m_connections;
};
