#pragma once

#include "OutputCondition.h"
#include "OutputMapping.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class ConditionTypeModel;
class NumToTextCombo;
class OutputMappingEditor;
class QGroupBox;
class QLineEdit;
class QPushButton;
class RecordSet;
class RecordSetGridView;
class RecordSetModel;
class TFCheckbox;

// "Output n Details": one programmable output statement. The response, the
// three flags and the note go in and out through properties (each takes
// its control's value when the control loses the focus, so a control the
// operator never entered hands its value back as it came). The condition
// types, the condition details and the mapping the dialog writes itself
// into the account's record sets. "Close" is the only way out.
class frmOutputDetails : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int maxPartition READ maxPartition WRITE setMaxPartition)
    Q_PROPERTY(int output READ output WRITE setOutput)
    Q_PROPERTY(int response READ response WRITE setResponse)
    Q_PROPERTY(bool outputDelay READ outputDelay WRITE setOutputDelay)
    Q_PROPERTY(bool outputToggle READ outputToggle WRITE setOutputToggle)
    Q_PROPERTY(QString outputNote READ outputNote WRITE setOutputNote)
    Q_PROPERTY(bool conditionsAnd READ conditionsAnd WRITE setConditionsAnd)
    Q_PROPERTY(QObject *dataSource READ dataSource WRITE setDataSource)

public:
    explicit frmOutputDetails(QWidget *parent = nullptr);
    ~frmOutputDetails() override;

    int maxPartition() const { return m_maxPartition; }
    void setMaxPartition(int count) { m_maxPartition = count; }
    int output() const { return m_output; }
    void setOutput(int number) { m_output = number; }
    int response() const { return m_response; }
    void setResponse(int code) { m_response = code; }
    bool outputDelay() const { return m_delay; }
    void setOutputDelay(bool on) { m_delay = on; }
    bool outputToggle() const { return m_toggle; }
    void setOutputToggle(bool on) { m_toggle = on; }
    QString outputNote() const { return m_note; }
    void setOutputNote(const QString &note) { m_note = note; }
    bool conditionsAnd() const { return m_and; }
    void setConditionsAnd(bool on) { m_and = on; }
    QObject *dataSource() const { return m_dataSource; }
    void setDataSource(QObject *dataSource);

    // Builds the controls from the properties (done when the dialog is shown).
    void load();
    // "Close": checks the analog head, writes the mapping and closes.
    // False when the dialog stays open.
    bool closeDialog();
    // "Condition    Details" for the grid's current row.
    void viewConditionDetails();
    // A condition type chosen for a row of the grid.
    void chooseConditionType(int row, int type);

    int exec() override;
    void reject() override;

    NumToTextCombo *responseList() const { return m_responseList; }
    TFCheckbox *delayBox() const { return m_delayBox; }
    TFCheckbox *toggleBox() const { return m_toggleBox; }
    TFCheckbox *andBox() const { return m_andBox; }
    QLineEdit *noteBox() const { return m_noteBox; }
    RecordSetGridView *conditionGrid() const { return m_grid; }
    RecordSetModel *conditionModel() const;
    QPushButton *detailsButton() const { return m_details; }
    QPushButton *closeButton() const { return m_close; }
    OutputMappingEditor *mappingEditor() const { return m_mapping; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeValueOf(QObject *control);
    OutputCondition::Limits limits() const;

    int m_maxPartition = 0;
    int m_output = 0;
    int m_response = 0;
    bool m_delay = false;
    bool m_toggle = false;
    QString m_note;
    bool m_and = false;
    QPointer<QObject> m_dataSource;
    QPointer<RecordSet> m_conditions; // the account's own, filtered while open
    std::unique_ptr<RecordSet> m_conditionRows; // positions by bookmark
    std::unique_ptr<RecordSet> m_statements;
    std::unique_ptr<RecordSet> m_busModules;
    int m_panelRevision = 0;
    bool m_loaded = false;

    NumToTextCombo *m_responseList;
    TFCheckbox *m_delayBox;
    TFCheckbox *m_toggleBox;
    TFCheckbox *m_andBox;
    QLineEdit *m_noteBox;
    RecordSetGridView *m_grid;
    ConditionTypeModel *m_model;
    QPushButton *m_details;
    QPushButton *m_close;
    OutputMappingEditor *m_mapping;
};
