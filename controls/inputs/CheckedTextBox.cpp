/*
 * Keeps a value beside the displayed text and decides when the one follows the other.
 */
#include "CheckedTextBox.h"

CheckedTextBox::CheckedTextBox(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_setting || m_checking || text == m_value)
            return;
        m_value = text;
        Q_EMIT valueChanged();
    });
}

void CheckedTextBox::setValue(const QString &value)
{
    // The flag keeps the textChanged handler quiet during setText(), so valueChanged is emitted
    // once, below, even for an equal value.
    m_setting = true;
    m_value = value;
    if (text() != value)
        setText(value);
    m_setting = false;
    Q_EMIT valueChanged();
}

void CheckedTextBox::commitEntry(const QString &accepted)
{
    // Unlike setValue(), this notifies only if the value differs.
    m_setting = true;
    if (text() != accepted)
        setText(accepted);
    m_setting = false;
    if (accepted == m_value)
        return;
    m_value = accepted;
    Q_EMIT valueChanged();
}
