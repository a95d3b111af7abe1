#pragma once

#include "NewNumberDialog.h"

// " New Output Number": the number of a new output statement, from
// MinOutputNumber. There is no cancel. The caller sets the record set (the
// page's grid record set) and the range, runs exec() and reads newOutput().
class frmNewOutput : public NewNumberDialog
{
    Q_OBJECT
    Q_PROPERTY(int minOutputNumber READ minOutputNumber WRITE setMinOutputNumber)
    Q_PROPERTY(int maxOutputNumber READ maxOutputNumber WRITE setMaxOutputNumber)
    Q_PROPERTY(int newOutput READ newOutput)

public:
    explicit frmNewOutput(QWidget *parent = nullptr);

    // The statements to check against; not moved: the dialog reads a clone.
    void setOutputRecordset(RecordSet *rows) { m_rows = rows; }
    int minOutputNumber() const { return m_min; }
    void setMinOutputNumber(int number) { m_min = number; }
    int maxOutputNumber() const { return m_max; }
    void setMaxOutputNumber(int number) { m_max = number; }
    int newOutput() const { return m_chosen; }

    void reject() override;
};
