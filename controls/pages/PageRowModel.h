#pragma once

#include "PageField.h"
#include "platform/ui/RecordSetModel.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <utility>

// The grid model of the programming pages: a record-set model whose cells
// may depend on their row, as the page's field declarations say
// (ProgrammingPage::addGrid hands each column's declaration to declare()).
// A column without a field shows what the page computes from the row; a
// column may be edited through another (hidden) column that holds the stored
// form; cells of some rows are locked and coloured; a list may offer each row
// its own entries; an edit is checked (and corrected) with its row in hand
// before it reaches the pending row edit, and may change other cells of the
// row after it was taken. A refused edit is reported by editRefused, with the
// text the operator is to be shown. A window that an edit opens (a note, a
// dialog) is handed to openAfterCommit: it opens once the commit has
// returned, never from inside it.
class PageRowModel : public RecordSetModel
{
    Q_OBJECT

public:
    explicit PageRowModel(QObject *parent = nullptr);

    // The row rules of a column, from its declaration (the columns are set).
    void declare(int column, const PageField &field);
    // Tool tips: each cell's full text.
    void setCellTips(bool on) { m_tips = on; }
    // What the row rules read changed outside the rows (a limit, an option of
    // the page): the cells of these columns (all: -1) are shown again.
    void rowRulesChanged(int firstColumn = 0, int lastColumn = -1);

    // A field of a row, a pending edit included.
    QVariant rowValue(int row, const QString &field) const { return value(row, field); }
    // Writes a stored value into the row's field as part of its pending edit
    // (no check). False when no column shows the field.
    bool writeStored(int row, const QString &field, const QVariant &stored);

    // A window (a message, a note, a dialog) that an edit of a cell opens.
    // It is opened once the commit in progress has returned and the cell's
    // editor is closed, parented to the grid's window (parent), and the grid
    // has the focus again once it closes: opened from inside the commit, it
    // would close over an editor that is gone, and the window manager would
    // hand the activation to any window of the program. The page that
    // declares the grid opens them (ProgrammingPage::addGrid).
    using CellWindow = std::function<void(QWidget *parent)>;
    void openAfterCommit(CellWindow open);
    // The windows waiting to be opened, taken in the order they were asked for.
    QList<CellWindow> takeCellWindows() { return std::exchange(m_cellWindows, {}); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QList<GridValueItem> valueItems(int row, int column) const override;

Q_SIGNALS:
    // Windows wait to be opened (openAfterCommit).
    void cellWindowsWaiting();

private:
    // The declaration of a column with row rules; nullptr for one without.
    const PageField *rulesOf(int column) const;
    bool isLockedCell(int row, int column, QColor *background = nullptr) const;

    QHash<int, PageField> m_rules;
    // Column -> the column whose stored value it shows and edits.
    QHash<int, int> m_through;
    bool m_tips = false;
    QList<CellWindow> m_cellWindows;
};
