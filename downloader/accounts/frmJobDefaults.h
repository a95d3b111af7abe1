#pragma once

#include "platform/db/DbConnection.h"

#include <QDialog>
#include <memory>

class BindingCollection;
class FieldNameSetCollection;
class NumberTranslator;
class OptionFrame;
class QPushButton;
class QRadioButton;
class QWidget;
class RecordSet;
class TFCheckbox;
class TransferModeLists;

// "Job Defaults": edits the tblJobDefaults row of one panel type, the
// template new jobs are made from. No lock is taken: of two operators who
// save at once the later one's values stand.
//
// Usage (the main window's Setup, Job Defaults, for panel type 13):
//   frmJobDefaults dialog(parent);
//   dialog.setConnection(connection);
//   dialog.setPanelType(13);
//   dialog.exec();
// exec() loads first; a failure to load is shown in the error box and
// exec() returns Rejected at once.
class frmJobDefaults : public QDialog
{
    Q_OBJECT

public:
    explicit frmJobDefaults(QWidget *parent = nullptr);
    ~frmJobDefaults() override;

    // Both are refused with error 220 once the row is open.
    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection);
    int panelType() const { return m_panelType; }
    void setPanelType(int panelType);

    bool load();
    bool isLoaded() const { return m_loaded; }
    int exec() override;

    void ConfigureXferModeFrame(int loadType);
    void ConfigureXferModeListBoxes(int loadType);

    RecordSet *recordSet() const { return m_defaults.get(); }
    TransferModeLists *transferLists() const { return m_transferLists; }
    OptionFrame *loadTypeFrame() const { return m_loadType; }
    QRadioButton *loadTypeOption(int index) const { return m_loadTypeOptions[index]; }
    OptionFrame *connectionTypeFrame() const { return m_connectionType; }
    OptionFrame *permaJobTypeFrame() const { return m_permaJobType; }
    OptionFrame *stopTimeFrame() const { return m_stopTime; }
    QRadioButton *stopTimeOption(int index) const { return m_stopTimeOptions[index]; }
    NumberTranslator *daysFromNowBox() const { return m_daysFromNow; }
    TFCheckbox *clearEventBufferBox() const { return m_clearEventBuffer; }
    TFCheckbox *allowEarlyCallinBox() const { return m_allowEarlyCallin; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *advancedButton() const { return m_advanced; }
    QWidget *advancedPart() const { return m_advancedPart; }

private:
    void createControls();
    QWidget *createAdvancedPart();
    void OpenDefaults();
    void BindControls();
    void FillTransferLists();
    void WriteTransferModes();
    void WriteTransferModeList(int mode);
    void saveDefaults();
    void showAdvanced();
    void configureStopTime(int units);

    DbConnection m_connection;
    int m_panelType = 0;
    bool m_loaded = false;

    std::unique_ptr<RecordSet> m_defaults;
    std::unique_ptr<FieldNameSetCollection> m_categories;
    BindingCollection *m_bindings = nullptr;

    OptionFrame *m_loadType = nullptr;
    QRadioButton *m_loadTypeOptions[3] = {};
    TFCheckbox *m_clearEventBuffer = nullptr;
    OptionFrame *m_connectionType = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_advanced = nullptr;
    TransferModeLists *m_transferLists = nullptr;
    QWidget *m_advancedPart = nullptr;
    OptionFrame *m_stopTime = nullptr;
    QRadioButton *m_stopTimeOptions[2] = {};
    NumberTranslator *m_daysFromNow = nullptr;
    OptionFrame *m_permaJobType = nullptr;
    TFCheckbox *m_allowEarlyCallin = nullptr;
};
