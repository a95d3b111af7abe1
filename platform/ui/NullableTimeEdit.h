#pragma once

#include <QLineEdit>
#include <QVariant>

class QTimeEdit;

// A time of day typed as "h:mm AP" that may be empty (Null). The value is a
// date-time of which hours and minutes count, or Null; a typed entry becomes
// the value when it is committed (the field is left, or Enter is pressed),
// and an entry that is no time is refused and stays on screen.
//
// The button at its right end (or F4, Alt+Down) opens a time picker over the
// field, given the field's time; when the picker closes (Enter, or a click
// elsewhere) the field takes the picked time, and Escape closes it without
// taking it. The picked time becomes the field's text, so it is taken exactly
// as the same time typed.
class NullableTimeEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(bool nullable READ isNullable WRITE setNullable)

public:
    explicit NullableTimeEdit(QWidget *parent = nullptr);
    ~NullableTimeEdit() override;

    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    bool isNullable() const { return m_nullable; }
    void setNullable(bool on) { m_nullable = on; }

    // The typed text as a value; no value when it is no time (or empty and not nullable).
    std::optional<QVariant> parse(const QString &typed) const;
    // Takes the typed text; false when it is refused.
    bool commitEntry();
    bool hasUncommittedEntry() const;

    // Opens the time picker over the field.
    void openPicker();
    // The picker while it is open, else nullptr.
    QTimeEdit *picker() const;

Q_SIGNALS:
    void valueChanged();
    // The picker closed with a time taken into the field.
    void timePicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pickerClosed(bool taken);

    QVariant m_value;
    bool m_nullable = true;
    QTimeEdit *m_picker = nullptr;
};
