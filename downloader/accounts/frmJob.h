#pragma once

#include "JobFormBase.h"
#include "platform/db/DbConnection.h"

#include <memory>

class BindingCollection;
class Customer;
class QDateTimeEdit;
class QLineEdit;
class RecordSet;

// "Job for account # ...": creates, edits or shows the job of one account,
// with a transfer mode per category, and saves it together with the
// account's panel phone number in one transaction. The account stays locked
// from loading until the dialog is destroyed, in every mode.
//
// Usage: setConnection, setAccountNumber, setPanelVersion, setMode, then
// exec() (which loads first; a failure to load is shown in the error box and
// exec() returns Rejected at once). load() may be called first instead.
class frmJob : public JobFormBase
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
    bool load() override;
    bool isLoaded() const { return m_loaded; }

    // The steps the account manager's load-type options and tests use.
    void ConfigureForm();

    RecordSet *jobRecordSet() const { return m_jobSet.get(); }
    Customer *customer() const { return m_customer.get(); }
    QLineEdit *panelPhoneBox() const { return m_panelPhone; }
    QDateTimeEdit *startTimeEdit() const { return m_startTime; }
    QDateTimeEdit *stopTimeEdit() const { return m_stopTime; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    QWidget *createAdvancedPart();
    void OpenJobRecord();
    void CopyJobDefaults();
    void BindControls();
    bool checkPhoneNumber();
    bool ValidateTransferLists();
    void WriteTransferModeList(int mode) override;
    void saveJob();
    void restorePending(const QString &customerFile, const QString &jobFile);

    DbConnection m_connection;
    QString m_accountNumber;
    int m_mode = NewJob;
    int m_panelVersion = 0;
    bool m_loaded = false;
    bool m_checkingPhone = false;

    std::unique_ptr<Customer> m_customer;
    std::unique_ptr<RecordSet> m_jobSet;
    BindingCollection *m_customerBindings = nullptr;
    BindingCollection *m_jobBindings = nullptr;

    QLineEdit *m_panelPhone = nullptr;
    QDateTimeEdit *m_startTime = nullptr;
    QDateTimeEdit *m_stopTime = nullptr;
};
