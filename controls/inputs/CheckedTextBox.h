#pragma once

#include <QLineEdit>

// A text box whose bound value is the last accepted entry. Without checking
// (the default) every change of the text is the value at once, as a plain
// text box notifies. With checking on, typed text stays on screen only until
// the page's check accepts it: commitEntry() then makes it the value and
// notifies, so an entry that the check refuses never reaches the row.
class CheckedTextBox : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit CheckedTextBox(QWidget *parent = nullptr);

    bool isChecking() const { return m_checking; }
    void setChecking(bool on) { m_checking = on; }

    QString value() const { return m_value; }
    // Shows the text and makes it the value (a loaded value is not checked).
    void setValue(const QString &value);
    // Takes the text on screen (the page's corrected form of it) as the value.
    void commitEntry(const QString &accepted);
    bool hasUncommittedEntry() const { return text() != m_value; }

Q_SIGNALS:
    void valueChanged();

private:
    QString m_value;
    bool m_checking = false;
    bool m_setting = false;
};
