/*
 * Lays the row rules of the page's field declarations over the record-set model. Reads, flags and
 * edits look up the rules of the column first and fall back to RecordSetModel where no rule
 * applies. A column edited through another keeps its own locks, check and conversion, while the
 * value lives in the other column. The columns must be set before declare() is called, since it
 * looks the stored field up among them.
 */
#include "PageRowModel.h"

#include <stdexcept>

PageRowModel::PageRowModel(QObject *parent)
    : RecordSetModel(parent)
{
}

void PageRowModel::declare(int column, const PageField &field)
{
    if (!field.storedField.isEmpty()) {
        const int stored = columnIndex(field.storedField);
        // Thrown before either table is changed, so a refused declaration leaves no rules behind.
        if (stored < 0 || stored == column)
            throw std::invalid_argument(QStringLiteral("%1 is edited through %2, which no other column shows")
                                            .arg(field.labelText, field.storedField)
                                            .toStdString());
        m_through.insert(column, stored);
    }
    m_rules.insert(column, field);
}

void PageRowModel::rowRulesChanged(int firstColumn, int lastColumn)
{
    // Without rows or columns there is no valid index to announce. A lastColumn of -1 in a grid of
    // five columns means column 4.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(
            index(0, firstColumn), index(rowCount() - 1, lastColumn < 0 ? columnCount() - 1 : lastColumn));
}

void PageRowModel::openAfterCommit(CellWindow open)
{
    // Queued before the signal, so a slot that runs at once already finds the window in
    // takeCellWindows().
    m_cellWindows << std::move(open);
    Q_EMIT cellWindowsWaiting();
}

const PageField *PageRowModel::rulesOf(int column) const
{
    // The pointer leads into the hash, so it must not be kept across a call of declare(), which
    // may move the entries.
    const auto found = m_rules.constFind(column);
    return found == m_rules.constEnd() ? nullptr : &found.value();
}

QList<GridValueItem> PageRowModel::valueItems(int row, int column) const
{
    if (const PageField *rules = rulesOf(column); rules && rules->rowItems)
        return rules->rowItems(row);
    return RecordSetModel::valueItems(row, column);
}

bool PageRowModel::isLockedCell(int row, int column, QColor *background) const
{
    const PageField *rules = rulesOf(column);
    if (!rules)
        return false;
    for (const PageField::RowLock &lock : rules->rowLocks) {
        if (lock.test && lock.test(row)) {
            if (background)
                *background = lock.background;
            return true;
        }
    }
    return false;
}

QVariant PageRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int c = index.column();
    const PageField *rules = rulesOf(c);
    if (role == Qt::BackgroundRole) {
        QColor background;
        // The lock's colour wins over the row's background. A lock without a valid colour lets the
        // row's background show, and failing that the lookup goes on below.
        if (isLockedCell(index.row(), c, &background) && background.isValid())
            return background;
        if (rules && rules->rowBackground) {
            background = rules->rowBackground(index.row());
            if (background.isValid())
                return background;
        }
    }
    // A rowTip decides alone: when its text is empty the cell has no tip, even with cell tips on.
    if (role == Qt::ToolTipRole && rules && rules->rowTip) {
        const QString text = rules->rowTip(index.row());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (role == Qt::ToolTipRole && m_tips) {
        // Asking this override for the display text gives computed and converted cells a tip with
        // the text they show.
        const QString text = data(index, Qt::DisplayRole).toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (const auto through = m_through.constFind(c); through != m_through.constEnd()) {
        // A column that converts shows the other column's stored value its own way.
        const GridColumn &own = column(c);
        if (own.display && (role == Qt::DisplayRole || role == Qt::EditRole))
            return own.displayText(
                RecordSetModel::data(this->index(index.row(), through.value()), StoredValueRole));
        return RecordSetModel::data(this->index(index.row(), through.value()), role);
    }
    if (rules && rules->computedText) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return rules->computedText(index.row());
        // No field stands behind a computed column, so the remaining roles have nothing to return.
        return {};
    }
    return RecordSetModel::data(index, role);
}

bool PageRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const int c = index.column();
    const int row = index.row();
    if (isLockedCell(row, c) || isReadOnly())
        return false;
    const PageField *rules = rulesOf(c);
    QVariant edited = value;
    // A value in stored form skips the check. Otherwise rowCheck sees the entry as typed, before
    // any conversion, and what it returns replaces the entry.
    if (role != StoredValueRole) {
        if (rules && rules->rowCheck) {
            QString error;
            const std::optional<QVariant> taken = rules->rowCheck(row, value, &error);
            if (!taken) {
                Q_EMIT editRefused(row, c, error);
                return false;
            }
            edited = *taken;
        }
    }
    const int target = m_through.value(c, c);
    int targetRole = role;
    // If column 2 is edited through column 5 and has a parse, the text is converted here and goes
    // to column 5 with StoredValueRole. Without a conversion of its own, column 2 passes entry and
    // role on unchanged.
    if (target != c && role != StoredValueRole && (column(c).parse || column(c).typedText)) {
        // Converted by this column, stored as it is by the other.
        QString error;
        const std::optional<QVariant> stored = column(c).storedValue(edited, &error);
        if (!stored) {
            Q_EMIT editRefused(row, c, error);
            return false;
        }
        edited = *stored;
        targetRole = StoredValueRole;
    }
    if (!RecordSetModel::setData(this->index(row, target), edited, targetRole))
        return false;
    // The write named the other column's index, so the cell that was edited is announced
    // separately.
    if (target != c)
        Q_EMIT dataChanged(index, index);
    // Runs only after the write succeeded. The hook can change other cells with writeStored(),
    // which calls the base class directly and so does not come back through this override.
    if (rules && rules->afterWriteRow)
        rules->afterWriteRow(row);
    return true;
}

bool PageRowModel::writeStored(int row, const QString &field, const QVariant &stored)
{
    const int c = columnIndex(field);
    if (c < 0)
        return false;
    return RecordSetModel::setData(index(row, c), stored, StoredValueRole);
}

Qt::ItemFlags PageRowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int c = index.column();
    // A locked cell can still be selected but not edited; setData() tests the same lock again for
    // writes that do not come from an editor.
    if (isLockedCell(index.row(), c))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (const auto through = m_through.constFind(c); through != m_through.constEnd())
        return RecordSetModel::flags(this->index(index.row(), through.value()));
    return RecordSetModel::flags(index);
}
