#pragma once

#include "JobFormBase.h"
#include "platform/db/DbConnection.h"

#include <memory>

class BindingCollection;
class NumberTranslator;
class OptionFrame;
class QRadioButton;
class RecordSet;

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
class frmJobDefaults : public JobFormBase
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

    bool load() override;
    bool isLoaded() const { return m_loaded; }

    RecordSet *recordSet() const { return m_defaults.get(); }
    OptionFrame *stopTimeFrame() const { return m_stopTime; }
    QRadioButton *stopTimeOption(int index) const { return m_stopTimeOptions[index]; }
    NumberTranslator *daysFromNowBox() const { return m_daysFromNow; }

private:
    void createControls();
    QWidget *createAdvancedPart();
    void OpenDefaults();
    void BindControls();
    void WriteTransferModeList(int mode) override;
    void saveDefaults();
    void showAdvanced() override;
    void configureStopTime(int units);

    DbConnection m_connection;
    int m_panelType = 0;
    bool m_loaded = false;

    std::unique_ptr<RecordSet> m_defaults;
    BindingCollection *m_bindings = nullptr;

    OptionFrame *m_stopTime = nullptr;
    QRadioButton *m_stopTimeOptions[2] = {};
    NumberTranslator *m_daysFromNow = nullptr;
};
