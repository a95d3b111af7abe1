#pragma once

#include "PageField.h"
#include "platform/ui/RecordSetModel.h"

#include <QColor>
#include <QHash>
#include <functional>
#include <optional>

// The grid model of the programming pages: a record-set model whose cells
// may depend on their row, as the page's field declarations say
// (ProgrammingPage::addGrid hands each column's declaration to declare()).
// A column without a field shows what the page computes from the row; a
// column may be edited through another (hidden) column that holds the stored
// form; cells of some rows are locked and coloured; a list may offer each row
// its own entries; an edit is checked (and corrected) with its row in hand
// before it reaches the pending row edit, and may change other cells of the
// row after it was taken. A refused edit is reported by editRefused, with the
// text the operator is to be shown.
class PageRowModel : public RecordSetModel
{
    Q_OBJECT

public:
    using Computed = PageField::RowText;
    using RowTest = PageField::RowTest;
    // The edit as typed or chosen -> the edit to take, or nothing to refuse
    // it with the text in *error (empty where the check has told the operator).
    using Check = PageField::RowCheck;
    using AfterWrite = PageField::AfterWrite;

    explicit PageRowModel(QObject *parent = nullptr);

    // The row rules of a column, from its declaration (the columns are set).
    void declare(int column, const PageField &field);

    void setComputed(int column, Computed computed);
    // Edits of column (which has no field) go to storedColumn, which shows
    // the same cells (and is usually hidden in the view).
    void setEditedThrough(int column, int storedColumn);
    // Cells of these columns are locked, with the background, in the rows the
    // test picks; each call adds a rule.
    void setLockedRows(const QList<int> &columns, RowTest locked, const QColor &background = {});
    void setCheck(int column, Check check);
    void setAfterWrite(int column, AfterWrite after);
    void setRowItems(int column, PageField::RowItems items);
    void setRowBackground(int column, PageField::RowColour colour);
    void setRowTip(int column, PageField::RowText tip);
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
    QList<GridValueItem> valueItems(int row, int column) const override;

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
    QHash<int, PageField::RowItems> m_items;
    QHash<int, PageField::RowText> m_rowTips;
    QHash<int, PageField::RowColour> m_backgrounds;
    bool m_tips = false;
};
