#include "NullableTimeEdit.h"

#include "GridColumn.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>
#include <QTimeEdit>
#include <functional>

namespace
{
// The picker: a time edit in a window of its own over the field, that tells
// once how it was closed.
class TimePicker : public QTimeEdit
{
public:
    TimePicker(QWidget *field, std::function<void(bool)> closed)
        : QTimeEdit(field)
        , m_closed(std::move(closed))
    {
        setWindowFlags(Qt::Popup);
        setObjectName(QStringLiteral("dtpTime"));
        setDisplayFormat(QStringLiteral("hh:mm AP"));
    }

    // The field goes away with the picker open: nothing is taken.
    void disarm() { m_closed = nullptr; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            finish(true);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            finish(false);
            return;
        }
        QTimeEdit::keyPressEvent(event);
    }
    // A click elsewhere closes a popup: that is leaving the picker, which takes its time.
    void hideEvent(QHideEvent *event) override
    {
        QTimeEdit::hideEvent(event);
        finish(true);
    }

private:
    void finish(bool taken)
    {
        if (!m_closed)
            return;
        const auto closed = std::exchange(m_closed, nullptr);
        hide();
        closed(taken);
    }

    std::function<void(bool)> m_closed;
};
} // namespace

NullableTimeEdit::NullableTimeEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("h:mm AM"));
    setMaxLength(8);
    connect(this, &QLineEdit::returnPressed, this, [this] { commitEntry(); });
    QAction *pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("pickTime"));
    pick->setToolTip(QStringLiteral("Pick a time (F4)"));
    connect(pick, &QAction::triggered, this, &NullableTimeEdit::openPicker);
}

NullableTimeEdit::~NullableTimeEdit()
{
    if (m_picker) {
        static_cast<TimePicker *>(m_picker)->disarm();
        delete m_picker;
    }
}

void NullableTimeEdit::setValue(const QVariant &value)
{
    // A loaded value is kept as stored; only what is typed is converted.
    m_value = GridColumn::timeText(value).isEmpty() ? QVariant() : value;
    setText(GridColumn::timeText(m_value));
    Q_EMIT valueChanged();
}

std::optional<QVariant> NullableTimeEdit::parse(const QString &typed) const
{
    GridColumn column = GridColumn::time({}, {});
    column.nullable = m_nullable;
    return column.storedValue(typed);
}

bool NullableTimeEdit::commitEntry()
{
    const auto parsed = parse(text());
    if (!parsed)
        return false;
    const bool changed = GridColumn::timeText(*parsed) != GridColumn::timeText(m_value)
        || parsed->isNull() != m_value.isNull();
    m_value = *parsed;
    setText(GridColumn::timeText(m_value));
    if (changed)
        Q_EMIT valueChanged();
    return true;
}

bool NullableTimeEdit::hasUncommittedEntry() const
{
    return text() != GridColumn::timeText(m_value);
}

void NullableTimeEdit::openPicker()
{
    if (m_picker)
        return;
    // The picker starts at the time on screen; a field without one starts at midnight.
    const auto shown = parse(text());
    QTime start(0, 0);
    if (shown && !shown->isNull())
        start = shown->toDateTime().time();
    m_picker = new TimePicker(this, [this](bool taken) { pickerClosed(taken); });
    m_picker->setTime(start);
    m_picker->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size().expandedTo(m_picker->sizeHint())));
    m_picker->show();
    m_picker->setFocus(Qt::PopupFocusReason);
}

QTimeEdit *NullableTimeEdit::picker() const
{
    return m_picker;
}

void NullableTimeEdit::pickerClosed(bool taken)
{
    QTimeEdit *picker = std::exchange(m_picker, nullptr);
    const QTime picked = picker->time();
    picker->deleteLater();
    setFocus(Qt::PopupFocusReason);
    if (!taken)
        return;
    // The picked time is written as the field's text, then taken like a typed one.
    setText(GridColumn::timeText(QDateTime(QDate(1899, 12, 30), QTime(picked.hour(), picked.minute()))));
    if (commitEntry())
        Q_EMIT timePicked();
}

void NullableTimeEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        openPicker();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
