#include "RecordSetGridDelegate.h"

#include "RecordSetModel.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>

namespace {
const GridColumn *columnOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const RecordSetModel *>(index.model());
    if (!model || index.column() < 0 || index.column() >= model->columnCount())
        return nullptr;
    return &model->column(index.column());
}

bool isList(const GridColumn *column)
{
    return column
           && (column->kind == GridColumn::Kind::ValueList || column->kind == GridColumn::Kind::PopupList);
}
} // namespace

RecordSetGridDelegate::RecordSetGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *RecordSetGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const GridColumn *column = columnOf(index);
    QWidget *editor = nullptr;
    if (isList(column)) {
        auto *combo = new QComboBox(parent);
        for (const GridValueItem &item : column->items)
            combo->addItem(item.text, item.value);
        editor = combo;
    } else if (column && column->kind != GridColumn::Kind::CheckBox) {
        auto *line = new QLineEdit(parent);
        if (column->maxLength > 0)
            line->setMaxLength(column->maxLength);
        if (column->kind == GridColumn::Kind::Number)
            line->setValidator(new QIntValidator(line));
        if (column->secret)
            line->setEchoMode(QLineEdit::Password);
        editor = line;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    m_editor = editor;
    return editor;
}

void RecordSetGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && isList(columnOf(index))) {
        const QVariant stored = index.data(RecordSetModel::StoredValueRole);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toString() == stored.toString()) {
                combo->setCurrentIndex(i);
                return;
            }
        }
        combo->setCurrentIndex(-1);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RecordSetGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                         const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && isList(columnOf(index))) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Only an edited cell becomes a pending edit.
        if (line->text() != index.data(Qt::EditRole).toString())
            model->setData(index, line->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void RecordSetGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (m_editor == editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}
