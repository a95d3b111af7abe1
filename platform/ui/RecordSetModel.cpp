/*
 * Feeds a table view from a record set and carries the view's edits back. Cells are read by row
 * position without moving the cursor, and m_pending is laid over the one row named by
 * m_pendingBookmark until commitPendingEdit writes it. The record set's signals return here as
 * repaints or model resets, and a cursor that leaves the edited row triggers the commit. The
 * edited row is known by bookmark rather than by number, so an edit survives sorting and filtering
 * while its row stays visible. After detach the model answers with no rows until attach.
 */
#include "RecordSetModel.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <optional>

Q_LOGGING_CATEGORY(lcGrid, "korvel.grid")

namespace
{

// Moves the record set's cursor to write a pending edit into another row and
// puts it back afterwards, with the record set's signals held so that nobody
// bound to the record set sees the excursion.
class CursorExcursion
{
public:
    // The position must be noted before the caller moves the cursor. At either end there is no row
    // to bookmark, so m_bookmark stays NoBookmark and the two flags tell the destructor which end
    // to return to.
    explicit CursorExcursion(RecordSet *rs)
        : m_rs(rs)
        , m_blocker(rs)
        , m_bof(rs->isBOF())
        , m_eof(rs->isEOF())
    {
        if (!m_bof && !m_eof)
            m_bookmark = rs->bookmark();
    }
    // The body runs before the members are destroyed, so m_blocker still holds the signals during
    // the move back. Database errors are caught because an exception leaving a destructor would
    // end the program.
    ~CursorExcursion()
    {
        try {
            if (m_bookmark != RecordSet::NoBookmark) {
                m_rs->setBookmark(m_bookmark);
            } else if (m_rs->recordCount() > 0) {
                // EOF is reached by stepping past the last row, BOF by stepping before the first.
                // An empty record set needs neither.
                if (m_eof) {
                    m_rs->moveLast();
                    m_rs->moveNext();
                } else {
                    m_rs->moveFirst();
                    m_rs->movePrevious();
                }
            }
        } catch (const DbError &error) {
            qCWarning(lcGrid) << "could not restore the cursor:" << error.text();
        }
    }
    CursorExcursion(const CursorExcursion &) = delete;
    CursorExcursion &operator=(const CursorExcursion &) = delete;

private:
    RecordSet *m_rs;
    QSignalBlocker m_blocker;
    bool m_bof;
    bool m_eof;
    RecordSet::Bookmark m_bookmark = RecordSet::NoBookmark;
};

// Decides whether a pending value is a real change. Null matches only null, so replacing null with
// an empty text counts as a change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Text compares as text ("0001" is not "1"); numbers of any width as numbers.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    // Both sides must convert for the numeric comparison: an integer 5 and a double 5.0 are then
    // equal. Dates do not convert and fall through to QVariant's own comparison.
    bool okA = false, okB = false;
    const double na = a.toDouble(&okA);
    const double nb = b.toDouble(&okB);
    if (okA && okB)
        return na == nb;
    return a == b;
}

} // namespace

RecordSetModel::RecordSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// An edit still pending here is dropped, not written.
RecordSetModel::~RecordSetModel()
{
    disconnectRecordSet();
}

// Drops a pending edit unwritten, since its bookmark belongs to the old record set; a caller who
// wants to keep it commits first. It also ends a detached state.
void RecordSetModel::setRecordSet(RecordSet *recordSet)
{
    beginResetModel();
    disconnectRecordSet();
    m_pending.clear();
    m_pendingBookmark = RecordSet::NoBookmark;
    m_recordSet = recordSet;
    m_detached = false;
    connectRecordSet();
    endResetModel();
}

RecordSet *RecordSetModel::recordSet() const
{
    return m_recordSet;
}

void RecordSetModel::connectRecordSet()
{
    if (!m_recordSet)
        return;
    // Opening replaces the rows, so a bookmark taken before it can no longer be relied on and the
    // edit goes with it.
    m_connections << connect(m_recordSet, &RecordSet::opened, this, [this] {
        beginResetModel();
        m_pending.clear();
        m_pendingBookmark = RecordSet::NoBookmark;
        endResetModel();
        Q_EMIT currentRowChanged(currentRow());
    });
    m_connections << connect(m_recordSet, &RecordSet::rowsChanged, this, &RecordSetModel::onRowsChanged);
    m_connections << connect(
        m_recordSet, &RecordSet::currentChanged, this, &RecordSetModel::onCurrentChanged);
    m_connections << connect(m_recordSet, &RecordSet::valueChanged, this, &RecordSetModel::onValueChanged);
    m_connections << connect(m_recordSet, &RecordSet::dataChanged, this, &RecordSetModel::onDataChanged);
    // QPointer is already null when destroyed is emitted, so rowCount answers 0 during this reset
    // and nothing can be written any more.
    m_connections << connect(m_recordSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_connections.clear();
        m_pending.clear();
        m_pendingBookmark = RecordSet::NoBookmark;
        endResetModel();
    });
}

void RecordSetModel::disconnectRecordSet()
{
    // Cutting by stored handle leaves alone any connection that others made between the two
    // objects.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

// A pending edit survives this, because it is keyed by field name and not by column number.
void RecordSetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// An empty name matches nothing; otherwise it would find the first column that has no field.
int RecordSetModel::columnIndex(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!field.isEmpty() && m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void RecordSetModel::setColumnLength(int column, int maxLength)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].maxLength = maxLength;
}

void RecordSetModel::setColumnItems(int column, const QList<GridValueItem> &items)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].items = items;
    // Without rows the corner indexes would be invalid, so there is nothing to announce.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

// The other methods check their row numbers against this, so answering 0 while detached also stops
// data, setData and bookmarkAt from reaching the record set.
int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_recordSet || m_detached || !m_recordSet->isOpen())
        return 0;
    return m_recordSet->recordCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::storedValue(int row, const QString &field) const
{
    if (field.isEmpty() || !m_recordSet)
        return {};
    if (m_pendingBookmark != RecordSet::NoBookmark) {
        // The hash is asked first because pendingRow may have to walk all the rows; a field
        // without a pending value skips that walk.
        const auto it = m_pending.constFind(field.toLower());
        if (it != m_pending.constEnd() && pendingRow() == row)
            return it.value();
    }
    // Read without moving the cursor: everything bound to the record set
    // follows the cursor, and a grid reads every cell it paints.
    try {
        return m_recordSet->row(row).value(field);
    } catch (const DbError &error) {
        qCWarning(lcGrid) << "could not read" << field << "of row" << row << ":" << error.text();
        return {};
    }
}

RecordSet::Bookmark RecordSetModel::bookmarkAt(int row) const
{
    if (!m_recordSet || row < 0 || row >= rowCount())
        return RecordSet::NoBookmark;
    try {
        return m_recordSet->row(row).bookmark();
    } catch (const DbError &) {
        return RecordSet::NoBookmark;
    }
}

// Walks the rows one by one. NoBookmark is turned away first, since bookmarkAt also returns it for
// a row it could not read and the two would match.
int RecordSetModel::rowOf(RecordSet::Bookmark bookmark) const
{
    if (bookmark == RecordSet::NoBookmark)
        return -1;
    const int rows = rowCount();
    for (int position = 0; position < rows; ++position) {
        if (bookmarkAt(position) == bookmark)
            return position;
    }
    return -1;
}

// Worked out afresh on each call, because a sort or filter can move the edited row. The current
// row is tried first, which saves the walk in the usual case of editing where the cursor stands.
int RecordSetModel::pendingRow() const
{
    if (m_pendingBookmark == RecordSet::NoBookmark || !m_recordSet)
        return -1;
    const int current = currentRow();
    if (current >= 0 && m_recordSet->bookmark() == m_pendingBookmark)
        return current;
    const int rows = rowCount();
    for (int position = 0; position < rows; ++position) {
        if (m_recordSet->row(position).bookmark() == m_pendingBookmark)
            return position;
    }
    return -1;
}

bool RecordSetModel::isPendingRow(int row) const
{
    // Without the first test, -1 would match the -1 that pendingRow gives when there is no edit.
    return row >= 0 && pendingRow() == row;
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size() || index.row() >= rowCount())
        return {};
    const GridColumn &col = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (col.kind == GridColumn::Kind::CheckBox)
            return {};
        if (col.kind == GridColumn::Kind::ValueList || col.kind == GridColumn::Kind::Options) {
            // A copy of the column takes the row's own entries, because an override of valueItems
            // may offer different ones in each row.
            GridColumn rowColumn = col;
            rowColumn.items = valueItems(index.row(), index.column());
            return rowColumn.displayText(storedValue(index.row(), col.field));
        }
        return col.displayText(storedValue(index.row(), col.field));
    // Gives the editor what suits its kind: lists and numbers get the stored value, dates lose
    // their time of day, and the remaining kinds get the text as displayed.
    case Qt::EditRole: {
        const QVariant stored = storedValue(index.row(), col.field);
        switch (col.kind) {
        case GridColumn::Kind::CheckBox:
            return stored.toBool();
        case GridColumn::Kind::Number:
        case GridColumn::Kind::ValueList:
        case GridColumn::Kind::PopupList:
        case GridColumn::Kind::Options:
            return stored;
        case GridColumn::Kind::Date:
            return stored.isNull() ? QVariant() : QVariant(stored.toDateTime().date());
        default:
            return col.displayText(stored);
        }
    }
    case Qt::CheckStateRole:
        if (col.kind != GridColumn::Kind::CheckBox)
            return {};
        return storedValue(index.row(), col.field).toBool() ? Qt::Checked : Qt::Unchecked;
    case StoredValueRole:
        return storedValue(index.row(), col.field);
    default:
        return {};
    }
}

// True means the value is held in the pending edit, not that it has reached the record set.
bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_recordSet || m_detached || m_readOnly || index.row() >= rowCount())
        return false;
    const GridColumn &col = m_columns.at(index.column());
    if (col.locked || col.field.isEmpty())
        return false;
    QVariant edited;
    // Qt::Checked is 2, so 2 stores true while 0 and the partial state 1 store false.
    if (col.kind == GridColumn::Kind::CheckBox && role == Qt::CheckStateRole)
        edited = value.toInt() == Qt::Checked;
    else if (role == Qt::EditRole || role == StoredValueRole)
        edited = value;
    else
        return false;

    QString error;
    GridColumn rowColumn = col;
    if (col.kind == GridColumn::Kind::ValueList || col.kind == GridColumn::Kind::PopupList
        || col.kind == GridColumn::Kind::Options)
        rowColumn.items = valueItems(index.row(), index.column());
    // An empty optional means the column could not convert the entry, with the reason in error.
    // StoredValueRole skips the conversion.
    const std::optional<QVariant> stored
        = role == StoredValueRole ? std::optional<QVariant>(edited) : rowColumn.storedValue(edited, &error);
    // A refused entry leaves earlier pending values of the row as they were.
    if (!stored) {
        Q_EMIT editRefused(index.row(), index.column(), error);
        return false;
    }
    const int row = index.row();
    // Only one row can be pending, so another row's edit is written first. If that write fails,
    // its edit is dropped and this one still goes ahead.
    if (m_pendingBookmark != RecordSet::NoBookmark && !isPendingRow(row))
        commitPendingEdit();
    if (m_pendingBookmark == RecordSet::NoBookmark) {
        m_pendingBookmark = bookmarkAt(row);
        if (m_pendingBookmark == RecordSet::NoBookmark)
            return false;
    }
    // The key is lower case to match the lookup in storedValue; a second entry in the same field
    // replaces the first.
    m_pending.insert(col.field.toLower(), *stored);
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

QList<GridValueItem> RecordSetModel::valueItems(int, int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).items : QList<GridValueItem> {};
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const GridColumn &col = m_columns.at(index.column());
    if (m_readOnly || col.locked || col.field.isEmpty())
        return f;
    // A check box is toggled in place through CheckStateRole, so it is not marked editable and
    // opens no editor.
    if (col.kind == GridColumn::Kind::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Record set positions serve directly as model rows, counted from 0.
int RecordSetModel::currentRow() const
{
    if (!m_recordSet || m_detached || !m_recordSet->isOpen() || m_recordSet->isBOF() || m_recordSet->isEOF())
        return -1;
    return m_recordSet->absolutePosition();
}

void RecordSetModel::setCurrentRow(int row)
{
    // Returning when the row is already current keeps a view and the cursor that follow each other
    // from going round in circles.
    if (!m_recordSet || m_detached || row < 0 || row >= rowCount() || row == currentRow())
        return;
    // Committing before the move usually finds the cursor still on the edited row, so no excursion
    // is needed. A refused edit does not stop the move.
    if (hasPendingEdit() && !isPendingRow(row))
        commitPendingEdit();
    try {
        m_recordSet->setAbsolutePosition(row);
    } catch (const DbError &error) {
        qCWarning(lcGrid) << "could not move to row" << row << ":" << error.text();
    }
}

bool RecordSetModel::commitPendingEdit()
{
    if (m_pendingBookmark == RecordSet::NoBookmark || !m_recordSet)
        return true;
    // The row must be looked up before the bookmark is cleared below.
    const int row = pendingRow();
    const RecordSet::Bookmark bookmark = m_pendingBookmark;
    const QHash<QString, QVariant> values = m_pending;
    // The edit is taken out before anything is written, so a call that comes back in through a
    // signal finds nothing pending and cannot write it twice.
    m_pending.clear();
    m_pendingBookmark = RecordSet::NoBookmark;
    m_committing = true;
    bool ok = true;
    try {
        const bool onCurrent
            = !m_recordSet->isBOF() && !m_recordSet->isEOF() && m_recordSet->bookmark() == bookmark;
        // Declared inside the try block so that the cursor is back in place before the catch
        // clause emits editRefused.
        std::optional<CursorExcursion> excursion;
        if (!onCurrent) {
            excursion.emplace(m_recordSet);
            m_recordSet->setBookmark(bookmark);
        }
        // QHash yields the fields in no fixed order, so no field may count on another having been
        // written before it.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (!sameValue(m_recordSet->value(it.key()), it.value()))
                m_recordSet->setValue(it.key(), it.value());
        }
    } catch (const DbError &error) {
        ok = false;
        // Column -1 says the refusal concerns the row's write and not one cell's entry.
        Q_EMIT editRefused(row, -1, error.text());
    }
    m_committing = false;
    // Needed after a failure too, so the cells go back to the record set's values. It also stands
    // in for the signals held during an excursion. The row is checked again because the write may
    // have changed which rows are visible.
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    return ok;
}

void RecordSetModel::cancelPendingEdit()
{
    if (m_pendingBookmark == RecordSet::NoBookmark)
        return;
    const int row = pendingRow();
    m_pending.clear();
    m_pendingBookmark = RecordSet::NoBookmark;
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// With key Name, an empty sort gives "Name ASC", that gives "Name DESC", and that gives "Name ASC"
// again. A current sort of plain "Name" does not match the ascending text, so it too gives "Name
// ASC".
QString RecordSetModel::nextSort(int column) const
{
    QString key;
    if (column >= 0 && column < m_columns.size() && !m_columns.at(column).sortsByKey)
        key = m_columns.at(column).field;
    if (key.isEmpty())
        key = m_keyColumn;
    if (key.isEmpty())
        return {};
    const QString ascending = key + QStringLiteral(" ASC");
    const QString current = m_recordSet ? m_recordSet->sort().trimmed() : QString();
    if (current.compare(ascending, m_sortComparison) == 0)
        return key + QStringLiteral(" DESC");
    return ascending;
}

void RecordSetModel::toggleSort(int column)
{
    if (!m_recordSet || m_detached)
        return;
    const QString sort = nextSort(column);
    // Returning before the commit leaves the edit pending when the click cannot sort.
    if (sort.isEmpty())
        return;
    commitPendingEdit();
    const bool onRow = !m_recordSet->isBOF() && !m_recordSet->isEOF();
    // The position changes with the sort but the bookmark still names the same record, so it
    // brings the cursor back.
    const RecordSet::Bookmark bookmark = onRow ? m_recordSet->bookmark() : RecordSet::NoBookmark;
    try {
        m_recordSet->setSort(sort);
        if (bookmark != RecordSet::NoBookmark)
            m_recordSet->setBookmark(bookmark);
    } catch (const DbError &error) {
        qCWarning(lcGrid) << "could not sort by" << sort << ":" << error.text();
    }
}

void RecordSetModel::detach()
{
    if (m_detached)
        return;
    // Must come first: once m_detached is set, rowCount is 0 and the edited row can no longer be
    // found for its repaint.
    commitPendingEdit();
    beginResetModel();
    disconnectRecordSet();
    m_detached = true;
    endResetModel();
}

void RecordSetModel::attach()
{
    if (!m_detached)
        return;
    // The reset makes up for signals missed while detached. The current row is announced after it,
    // because views forget their current index on a reset.
    beginResetModel();
    m_detached = false;
    connectRecordSet();
    endResetModel();
    Q_EMIT currentRowChanged(currentRow());
}

void RecordSetModel::refresh()
{
    beginResetModel();
    endResetModel();
    Q_EMIT currentRowChanged(currentRow());
}

void RecordSetModel::onRowsChanged()
{
    beginResetModel();
    // An edit whose row is still visible is kept, wherever the row now stands.
    if (m_pendingBookmark != RecordSet::NoBookmark && pendingRow() < 0) {
        // The row being edited is gone (deleted or filtered out).
        m_pending.clear();
        m_pendingBookmark = RecordSet::NoBookmark;
    }
    endResetModel();
    Q_EMIT currentRowChanged(currentRow());
}

void RecordSetModel::onCurrentChanged()
{
    // Catches cursor moves that did not come through setCurrentRow. The cursor has already left
    // the row, so the commit goes back to it by an excursion. While a commit is running,
    // m_committing keeps this from starting another.
    if (!m_committing && m_pendingBookmark != RecordSet::NoBookmark) {
        const bool stillOnPendingRow
            = !m_recordSet->isBOF() && !m_recordSet->isEOF() && m_recordSet->bookmark() == m_pendingBookmark;
        if (!stillOnPendingRow)
            commitPendingEdit();
    }
    Q_EMIT currentRowChanged(currentRow());
}

void RecordSetModel::onDataChanged(int position, int)
{
    // A row's other cells may depend on the field (a page's model): repaint the row.
    if (position >= 0 && position < rowCount() && columnCount() > 0)
        Q_EMIT dataChanged(index(position, 0), index(position, columnCount() - 1));
}

void RecordSetModel::onValueChanged(int)
{
    // The signal is taken to concern the cursor's row; at BOF or EOF there is none to repaint.
    const int row = currentRow();
    if (row >= 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
