#pragma once

#include <QDialog>
#include <QPointer>

class NumberTranslator;
class QPushButton;
class RecordSet;

// " New Output Number": proposes the lowest statement number not in use
// from MinOutputNumber, and closes only on a number no statement holds.
// There is no cancel. The caller sets the record set and the range, runs
// exec() and reads newOutput().
class frmNewOutput : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int minOutputNumber READ minOutputNumber WRITE setMinOutputNumber)
    Q_PROPERTY(int maxOutputNumber READ maxOutputNumber WRITE setMaxOutputNumber)
    Q_PROPERTY(int newOutput READ newOutput)

public:
    explicit frmNewOutput(QWidget *parent = nullptr);

    // The statements to check against (the page's grid record set); not
    // moved: the dialog reads a clone.
    void setOutputRecordset(RecordSet *rows) { m_rows = rows; }
    int minOutputNumber() const { return m_min; }
    void setMinOutputNumber(int number) { m_min = number; }
    int maxOutputNumber() const { return m_max; }
    void setMaxOutputNumber(int number) { m_max = number; }
    int newOutput() const { return m_newOutput; }

    NumberTranslator *numberEntry() const { return m_number; }
    QPushButton *okButton() const { return m_ok; }

    // Proposes the number (done when the dialog is shown).
    void load();
    // "Ok": closes unless a statement holds the number.
    void ok();

    int exec() override;
    void reject() override;

private:
    bool isTaken(int number) const;

    QPointer<RecordSet> m_rows;
    int m_min = 0;
    int m_max = 2;
    int m_newOutput = 0;
    NumberTranslator *m_number;
    QPushButton *m_ok;
};
