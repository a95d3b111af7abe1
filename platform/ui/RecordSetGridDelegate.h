#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QComboBox;

// Cell editors of a record-set grid, by column kind: a list over the cell for
// list columns, a month calendar under the cell for dates, a nullable
// "h:mm AP" time with its picker, a line edit limited to the column's length for text, or the
// column's own dialog (no editor stays open then).
// Remembers the editor that is open, so that the grid can commit it (or, for
// a list, hide it when the grid scrolls), and the entry the model refused:
// the grid keeps that editor open with the text, and does not offer the same
// text again (the operator was told once).
//
// A window losing activation (a message box, another program) is no leaving
// of the cell: the editor stays as it is.
class RecordSetGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RecordSetGridDelegate(QObject *parent = nullptr);

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    QWidget *openEditor() const { return m_editor; }
    // The cell the open editor edits.
    QModelIndex openIndex() const { return m_editorIndex; }
    // The open editor when it is a list over the cell, else nullptr.
    QComboBox *openList() const;

    // The editor holds the entry the model last refused, unchanged since.
    bool holdsRefusedEntry(const QWidget *editor) const;
    // True once after the model refused the editor's entry (the operator
    // has just been told).
    bool takeFreshRefusal(const QWidget *editor);
    void clearRefusal();
    // What the operator typed or chose in a cell editor.
    static QString entryText(const QWidget *editor);
    // Opens the editor's text for typing over: all of it selected.
    static void selectEntry(QWidget *editor);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editorIndex;
    mutable bool m_editorIsList = false;
    mutable QPointer<QWidget> m_refusedEditor;
    mutable QString m_refusedText;
    mutable bool m_freshRefusal = false;
};
