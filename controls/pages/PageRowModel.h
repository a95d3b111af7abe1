#pragma once

#include "platform/ui/RecordSetModel.h"

#include <QColor>
#include <QHash>
#include <functional>
#include <optional>

// The grid model of the pages whose cells depend on their row: a record-set
// model whose cells may depend on their row. A column without a field shows
// what the page computes from the row; a column may be edited through
// another (hidden) column that holds the stored form; cells of some rows are
// locked and coloured; an edit is checked (and corrected) with its row in
// hand before it reaches the pending row edit, and may change other cells of
// the row after it was taken. A refused edit is reported by editRefused.
class PageRowModel : public RecordSetModel
{
    Q_OBJECT

public:
    using Computed = std::function<QString(int row)>;
    using RowTest = std::function<bool(int row)>;
    // The edit as typed or chosen -> the edit to take, or nothing to refuse it
    // (the check has told the operator why, where there is a message).
    using Check = std::function<std::optional<QVariant>(int row, const QVariant &edited)>;
    using AfterWrite = std::function<void(int row)>;

    explicit PageRowModel(QObject *parent = nullptr);

    void setComputed(int column, Computed computed);
    // Edits of column (which has no field) go to storedColumn, which shows
    // the same cells (and is usually hidden in the view).
    void setEditedThrough(int column, int storedColumn);
    // Cells of these columns are locked, with the background, in the rows the
    // test picks; each call adds a rule.
    void setLockedRows(const QList<int> &columns, RowTest locked, const QColor &background = {});
    void setCheck(int column, Check check);
    void setAfterWrite(int column, AfterWrite after);
    // Tool tips: each cell's full text.
    void setCellTips(bool on) { m_tips = on; }

    // A field of a row, a pending edit included.
    QVariant rowValue(int row, const QString &field) const { return value(row, field); }
    // Writes a stored value into the row's field as part of its pending edit
    // (no check). False when no column shows the field.
    bool writeStored(int row, const QString &field, const QVariant &stored);
    int columnOfCaption(const QString &caption) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isLockedCell(int row, int column, QColor *background = nullptr) const;

    struct Lock {
        QList<int> columns;
        RowTest locked;
        QColor background;
    };

    QHash<int, Computed> m_computed;
    QHash<int, int> m_through;
    QList<Lock> m_locks;
    QHash<int, Check> m_checks;
    QHash<int, AfterWrite> m_after;
    bool m_tips = false;
};
