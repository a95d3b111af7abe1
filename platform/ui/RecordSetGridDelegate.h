#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QComboBox;

// Cell editors of a record-set grid, by column kind: a list over the cell for
// list columns, a month calendar under the cell for dates, a nullable
// "h:mm AP" time, a line edit limited to the column's length for text, or the
// column's own dialog (no editor stays open then).
// Remembers the editor that is open, so that the grid can commit it (or, for
// a list, hide it when the grid scrolls).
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
    // The open editor when it is a list over the cell, else nullptr.
    QComboBox *openList() const;

private:
    mutable QPointer<QWidget> m_editor;
    mutable bool m_editorIsList = false;
};
