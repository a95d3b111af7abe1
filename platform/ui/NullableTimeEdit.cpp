#include "NullableTimeEdit.h"

#include "GridColumn.h"

NullableTimeEdit::NullableTimeEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("h:mm AM"));
    setMaxLength(8);
    connect(this, &QLineEdit::returnPressed, this, [this] { commitEntry(); });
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
