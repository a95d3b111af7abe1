#pragma once

#include "NewNumberDialog.h"

// "ADD NEW": the number of a new LED, from LEDMin. There is no cancel:
// closing the window acts like "Ok". The caller sets the record set and the
// range, runs exec() and reads newLED().
class frmNewLED : public NewNumberDialog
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
    int newLED() const { return m_chosen; }

    void reject() override;
};
