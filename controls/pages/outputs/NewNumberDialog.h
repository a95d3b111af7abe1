#pragma once

#include <QDialog>
#include <QPointer>
#include <QSet>

class NumberTranslator;
class QPushButton;
class RecordSet;

// The number dialog of a new LED or output statement: a number box and
// "Ok". It proposes the lowest number from the minimum that no row holds
// (a full range shows the maximum), and closes only on a number no row
// holds, whatever filter the caller's record set has. A dialog names its
// caption, its box and its message, and what closing the window does.
class NewNumberDialog : public QDialog
{
    Q_OBJECT

public:
    NumberTranslator *numberEntry() const { return m_number; }
    QPushButton *okButton() const { return m_ok; }

    // Proposes the number (done when the dialog is shown).
    void load();
    // "Ok": closes unless a row holds the number.
    void ok();

    int exec() override;

protected:
    struct Texts {
        QString title;
        QString entryName; // the number box's object name
        QString label;
        QString field; // the rows' number column
        QString taken; // the message for a number in use; %1: the number
    };
    NewNumberDialog(const Texts &texts, Qt::WindowFlags flags, QWidget *parent);

    // The rows to check against; not moved: the dialog reads a clone.
    QPointer<RecordSet> m_rows;
    int m_min = 0;
    int m_max = 2;
    // The number of the last "Ok".
    int m_chosen = 0;

private:
    QSet<int> usedNumbers() const;

    QString m_field;
    QString m_taken;
    NumberTranslator *m_number;
    QPushButton *m_ok;
};
