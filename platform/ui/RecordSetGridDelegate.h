#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

// Cell editors of a record-set grid, by column kind: a drop-down of the value
// list for list columns, a line edit limited to the column's length for text.
// Remembers the editor that is open, so that the grid can commit it.
class RecordSetGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RecordSetGridDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    QWidget *openEditor() const { return m_editor; }

private:
    mutable QPointer<QWidget> m_editor;
};
