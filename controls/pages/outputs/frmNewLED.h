#pragma once

#include <QDialog>
#include <QPointer>

class NumberTranslator;
class QPushButton;
class RecordSet;

// "ADD NEW": proposes the lowest LED number from LEDMin not in use and
// closes only on a number no LED holds. There is no cancel: closing the
// window acts like "Ok". The caller sets the record set and the range,
// runs exec() and reads newLED().
class frmNewLED : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int LEDMin READ ledMin WRITE setLedMin)
    Q_PROPERTY(int LEDMax READ ledMax WRITE setLedMax)
    Q_PROPERTY(int NewLED READ newLED)

public:
    explicit frmNewLED(QWidget *parent = nullptr);

    // The LEDs to check against; the dialog reads a clone.
    void setLEDRecordset(RecordSet *rows) { m_rows = rows; }
    int ledMin() const { return m_min; }
    void setLedMin(int number) { m_min = number; }
    int ledMax() const { return m_max; }
    void setLedMax(int number) { m_max = number; }
    int newLED() const { return m_newLED; }

    NumberTranslator *numberEntry() const { return m_number; }
    QPushButton *okButton() const { return m_ok; }

    // Proposes the number (done when the dialog is shown).
    void load();
    // "Ok": closes unless an LED holds the number.
    void ok();

    int exec() override;
    void reject() override;

private:
    QPointer<RecordSet> m_rows;
    int m_min = 0;
    int m_max = 2;
    int m_newLED = 0;
    NumberTranslator *m_number;
    QPushButton *m_ok;
};
