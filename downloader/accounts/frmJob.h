#pragma once

#include "platform/db/DbConnection.h"

#include <QDialog>
#include <memory>

class BindingCollection;
class Customer;
class FieldNameSetCollection;
class OptionFrame;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class RecordSet;
class TFCheckbox;
class TransferModeLists;

// "Job for account # ...": creates, edits or shows the job of one account,
// with a transfer mode per category, and saves it together with the
// account's panel phone number in one transaction. The account stays locked
// from loading until the dialog is destroyed, in every mode.
//
// Usage: setConnection, setAccountNumber, setPanelVersion, setMode, then
// exec() (which loads first; a failure to load is shown in the error box and
// exec() returns Rejected at once). load() may be called first instead.
class frmJob : public QDialog
{
    Q_OBJECT

public:
    enum Mode { NewJob = 0, EditJob = 1, ViewJob = 2 };

    explicit frmJob(QWidget *parent = nullptr);
    ~frmJob() override;

    // Each of these three is refused with error 170 once the job is open.
    QString accountNumber() const { return m_accountNumber; }
    void setAccountNumber(const QString &accountNumber);
    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection);
    int mode() const { return m_mode; }
    void setMode(int mode);
    // The account's PanelRevision code; "LED's" is offered above 5.
    int panelVersion() const { return m_panelVersion; }
    void setPanelVersion(int panelVersion) { m_panelVersion = panelVersion; }

    // Opens the account (with its lock) and its job; false, after the error
    // box, when the dialog cannot be shown.
    bool load();
    bool isLoaded() const { return m_loaded; }
    int exec() override;

    // The steps the account manager's load-type options and tests use.
    void ConfigureForm();
    void ConfigureXferModeFrame(int loadType);
    void ConfigureXferModeListBoxes(int loadType);

    RecordSet *jobRecordSet() const { return m_jobSet.get(); }
    Customer *customer() const { return m_customer.get(); }
    TransferModeLists *transferLists() const { return m_transferLists; }
    OptionFrame *loadTypeFrame() const { return m_loadType; }
    QRadioButton *loadTypeOption(int index) const { return m_loadTypeOptions[index]; }
    OptionFrame *connectionTypeFrame() const { return m_connectionType; }
    OptionFrame *permaJobTypeFrame() const { return m_permaJobType; }
    TFCheckbox *clearEventBufferBox() const { return m_clearEventBuffer; }
    TFCheckbox *allowEarlyCallinBox() const { return m_allowEarlyCallin; }
    QLineEdit *panelPhoneBox() const { return m_panelPhone; }
    QDateTimeEdit *startTimeEdit() const { return m_startTime; }
    QDateTimeEdit *stopTimeEdit() const { return m_stopTime; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *advancedButton() const { return m_advanced; }
    QWidget *advancedPart() const { return m_advancedPart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    QWidget *createAdvancedPart();
    void OpenJobRecord();
    void CopyJobDefaults();
    void BindControls();
    void FillTransferLists();
    bool checkPhoneNumber();
    bool ValidateTransferLists();
    void WriteTransferModes();
    void WriteTransferModeList(int mode);
    void saveJob();
    void restorePending(const QString &customerFile, const QString &jobFile);
    void showAdvanced();

    DbConnection m_connection;
    QString m_accountNumber;
    int m_mode = NewJob;
    int m_panelVersion = 0;
    bool m_loaded = false;
    bool m_checkingPhone = false;

    std::unique_ptr<Customer> m_customer;
    std::unique_ptr<RecordSet> m_jobSet;
    std::unique_ptr<FieldNameSetCollection> m_categories;
    BindingCollection *m_customerBindings = nullptr;
    BindingCollection *m_jobBindings = nullptr;

    OptionFrame *m_loadType = nullptr;
    QRadioButton *m_loadTypeOptions[3] = {};
    TFCheckbox *m_clearEventBuffer = nullptr;
    OptionFrame *m_connectionType = nullptr;
    QLineEdit *m_panelPhone = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_advanced = nullptr;
    TransferModeLists *m_transferLists = nullptr;
    QWidget *m_advancedPart = nullptr;
    OptionFrame *m_permaJobType = nullptr;
    QDateTimeEdit *m_startTime = nullptr;
    QDateTimeEdit *m_stopTime = nullptr;
    TFCheckbox *m_allowEarlyCallin = nullptr;
};
