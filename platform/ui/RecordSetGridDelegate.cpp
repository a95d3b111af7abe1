#include "RecordSetGridDelegate.h"

#include "MessageBoxService.h"
#include "NullableTimeEdit.h"
#include "RecordSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

namespace
{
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
        && (column->kind == GridColumn::Kind::ValueList || column->kind == GridColumn::Kind::PopupList
            || column->kind == GridColumn::Kind::Options);
}

// A closed list searches its entries as the operator types, and keeps the
// last entry that matched when the next key matches none: "200" in a list of
// 1 to 128 would stand on 20. A typed text that begins no entry takes the
// list back to the entry it stood on before the typing began.
class ListTyping : public QObject
{
public:
    explicit ListTyping(QComboBox *list)
        : QObject(list)
        , m_list(list)
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_list || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint()
            || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
            return false;
        // The list's own search starts again after the same pause.
        if (!m_typing.isValid() || m_typing.elapsed() > QApplication::keyboardInputInterval()) {
            m_typed.clear();
            m_before = m_list->currentIndex();
        }
        m_typing.start();
        m_typed += text;
        for (int i = 0; i < m_list->count(); ++i) {
            if (m_list->itemText(i).startsWith(m_typed, Qt::CaseInsensitive))
                return false;
        }
        m_list->setCurrentIndex(m_before);
        return true;
    }

private:
    QComboBox *m_list;
    QString m_typed;
    QElapsedTimer m_typing;
    int m_before = -1;
};
} // namespace

RecordSetGridDelegate::RecordSetGridDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *RecordSetGridDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = columnOf(index);
    QWidget *editor = nullptr;
    if (column && column->dialog) {
        // The column edits in a dialog of its own; no editor stays in the cell.
        const std::optional<QVariant> chosen
            = column->dialog(parent->window(), index.data(RecordSetModel::StoredValueRole));
        if (chosen)
            const_cast<QAbstractItemModel *>(index.model())
                ->setData(index, *chosen, RecordSetModel::StoredValueRole);
        return nullptr;
    }
    if (column && column->kind == GridColumn::Kind::Time) {
        auto *time = new NullableTimeEdit(parent);
        time->setNullable(column->nullable);
        // A picked time is written to the row when the picker closes, as Enter
        // writes a typed one, and the grid is back on the cell.
        connect(time, &NullableTimeEdit::timePicked, this, [this, time] {
            auto *self = const_cast<RecordSetGridDelegate *>(this);
            Q_EMIT self->commitData(time);
            Q_EMIT self->closeEditor(time, QAbstractItemDelegate::SubmitModelCache);
        });
        editor = time;
    } else if (column && column->kind == GridColumn::Kind::Date) {
        // A month calendar drops down under the cell.
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        editor = date;
    } else if (isList(column)) {
        auto *combo = new QComboBox(parent);
        const auto *model = qobject_cast<const RecordSetModel *>(index.model());
        for (const GridValueItem &item : model->valueItems(index.row(), index.column()))
            combo->addItem(item.text, item.value);
        if (column->typedNumbers) {
            // The number typed is taken as it is: no keyboard search picks a
            // partial match ("6" for 60), no completion adds to it.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
        } else {
            new ListTyping(combo);
        }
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
    m_editorIndex = index;
    m_editorIsList = isList(column);
    return editor;
}

QComboBox *RecordSetGridDelegate::openList() const
{
    return m_editorIsList ? qobject_cast<QComboBox *>(m_editor.data()) : nullptr;
}

void RecordSetGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *time = qobject_cast<NullableTimeEdit *>(editor)) {
        time->setValue(index.data(RecordSetModel::StoredValueRole));
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        const QDate stored = index.data(Qt::EditRole).toDate();
        date->setDate(stored.isValid() ? stored : QDate::currentDate());
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && isList(columnOf(index))) {
        // A list that takes typed numbers opens with its text selected: the
        // operator's first key replaces it, as in any other cell.
        const auto selectTyping = qScopeGuard([combo] { selectEntry(combo); });
        const QVariant stored = index.data(RecordSetModel::StoredValueRole);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toString() == stored.toString()) {
                combo->setCurrentIndex(i);
                return;
            }
        }
        // A cell the page fills itself has no stored code: its entry is the one
        // with the cell's text.
        if (!stored.isValid()) {
            combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
            return;
        }
        // A stored code the list does not offer.
        if (!stored.isNull() && columnOf(index)->unoffered == GridColumn::Unoffered::ShowUnknown) {
            combo->addItem(GridColumn::unknownText(), stored);
            combo->setCurrentIndex(combo->count() - 1);
            return;
        }
        combo->setCurrentIndex(-1);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RecordSetGridDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Only an entry the model refused with a word to the operator is
    // remembered (the cell stays open for mending); a refusal that told
    // nothing takes the entry back, as does a column whose refusals cancel.
    // Any other commit clears it.
    bool refused = false;
    bool told = false;
    auto write = [&](const QVariant &value) {
        const quint64 boxes = MessageBoxService::messageBoxesShown();
        refused = !model->setData(index, value, Qt::EditRole);
        told = MessageBoxService::messageBoxesShown() != boxes;
    };
    const auto remember = qScopeGuard([&] {
        if (refused && told && columnOf(index) && columnOf(index)->refusalKeepsCell) {
            m_refusedEditor = editor;
            m_refusedText = entryText(editor);
            m_freshRefusal = true;
        } else if (m_refusedEditor == editor) {
            m_refusedEditor = nullptr;
            m_refusedText.clear();
            m_freshRefusal = false;
        }
    });
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && isList(columnOf(index))) {
        QVariant chosen;
        if (combo->isEditable()) {
            // An entry's text, else the number typed (the model applies its
            // rule to it), else the text itself, which the model refuses
            // with a word: an entry is never dropped without one.
            const QString typed = combo->currentText().trimmed();
            const int entry = combo->findText(typed, Qt::MatchFixedString);
            bool isNumber = false;
            const qlonglong number = typed.toLongLong(&isNumber);
            if (entry >= 0)
                chosen = combo->itemData(entry);
            else if (isNumber)
                chosen = number;
            else
                chosen = typed;
        } else if (combo->currentIndex() >= 0) {
            chosen = combo->currentData();
        } else {
            return;
        }
        // The entry the cell stood on is no edit.
        const QVariant stored = index.data(RecordSetModel::StoredValueRole);
        if (!stored.isNull() && stored.isValid() && stored.toString() == chosen.toString())
            return;
        write(chosen);
        return;
    }
    if (auto *time = qobject_cast<NullableTimeEdit *>(editor)) {
        // Only a changed time becomes a pending edit (a refused one is reported by the model).
        if (time->text() != GridColumn::timeText(index.data(RecordSetModel::StoredValueRole)))
            write(time->text());
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        if (date->date() != index.data(Qt::EditRole).toDate())
            write(date->date());
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Only an edited cell becomes a pending edit.
        if (line->text() != index.data(Qt::EditRole).toString())
            write(line->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void RecordSetGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (m_editor == editor) {
        m_editor = nullptr;
        m_editorIndex = QPersistentModelIndex();
    }
    if (m_refusedEditor == editor) {
        m_refusedEditor = nullptr;
        m_refusedText.clear();
        m_freshRefusal = false;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool RecordSetGridDelegate::holdsRefusedEntry(const QWidget *editor) const
{
    return editor && m_refusedEditor == editor && entryText(editor) == m_refusedText;
}

bool RecordSetGridDelegate::takeFreshRefusal(const QWidget *editor)
{
    if (!editor || m_refusedEditor != editor || !m_freshRefusal)
        return false;
    m_freshRefusal = false;
    return true;
}

void RecordSetGridDelegate::clearRefusal()
{
    m_refusedEditor = nullptr;
    m_refusedText.clear();
    m_freshRefusal = false;
}

QString RecordSetGridDelegate::entryText(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentText();
    if (const auto *date = qobject_cast<const QDateEdit *>(editor))
        return date->text();
    return {};
}

void RecordSetGridDelegate::selectEntry(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *date = qobject_cast<QDateEdit *>(editor))
        date->selectAll();
}

bool RecordSetGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The window losing activation (a message box raised for the cell, the
    // operator turning to another program) does not end the entry: closing
    // the editor then would take the focus out of the window with it.
    if (event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
        return false;
    // The focus leaving the cell for another widget of the window ends the
    // entry once the event that moved it is done, not in the middle of it: a
    // click on a tab or a frame first takes the focus, then acts. Whatever
    // that action is (a tab change commits the cell itself, and tells), the
    // cell is committed and told once, and a cell that took the focus back
    // meanwhile is not committed behind the operator's back.
    auto *editor = qobject_cast<QWidget *>(object);
    // Enter on an entry refused before offers it again: the operator asked,
    // and is told again.
    if (editor && event->type() == QEvent::KeyPress && m_refusedEditor == editor) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            clearRefusal();
    }
    if (editor && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && !editor->isWindow()) {
        const QWidget *now = QApplication::focusWidget();
        if (now && (now == editor || editor->isAncestorOf(now)))
            return false;
        QTimer::singleShot(0, editor, [this, editor] {
            if (m_editor != editor)
                return;
            // A message or dialog in front, or the program no longer active:
            // the entry stays as it is (the window's focus is still in it).
            QWidget *window = editor->window();
            if (!window->isActiveWindow() || QApplication::activeModalWidget())
                return;
            const QWidget *focus = QApplication::focusWidget();
            if (focus && (focus == editor || editor->isAncestorOf(focus)))
                return;
            Q_EMIT commitData(editor);
            if (m_editor == editor)
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        });
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
