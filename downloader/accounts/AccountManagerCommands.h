#pragma once

#include "platform/db/RecordSet.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Customer;
class KorvelError;
struct ErrorName;
class QAction;
class frmAccountManager;

// The account manager's toolbar commands: new (a copy of the current
// account), edit, view, delete, print, upgrade and import accounts; new,
// copy, edit, view and delete the account's job. Each works on the row the
// grid shows selected inside the window's wait frame and refreshes the list where
// it may have changed.
//
// Windows of other parts of the program are reached through the openers
// below; a command whose opener is not set stays disabled.
class AccountManagerCommands : public QObject
{
    Q_OBJECT

public:
    // The toolbar's commands; each has one row (key, caption, toolbar,
    // the opener it needs) in the table of AccountManagerCommands.cpp.
    enum class Command {
        NewAccount,
        EditAccount,
        ViewAccount,
        DeleteAccount,
        PrintAccount,
        UpgradeAccount,
        Import,
        NewJob,
        CopyJob,
        EditJob,
        ViewJob,
        DeleteJob,
    };

    // The toolbar's keys, in toolbar order.
    static const QStringList &accountKeys();
    static const QStringList &jobKeys();

    // The account editor, given the opened account (locked unless viewOnly).
    using EditorOpener = std::function<void(std::unique_ptr<Customer> account, bool viewOnly)>;
    // The modal print dialog of one account.
    using PrintOpener = std::function<void(const QString &accountNumber)>;
    // The modal job form; mode 0 new, 1 edit, 2 view.
    enum class JobMode { New = 0, Edit = 1, View = 2 };
    using JobFormOpener = std::function<void(const QString &accountNumber, int panelVersion, JobMode mode)>;
    // The account import, from the operator's choice of file on.
    using ImportRunner = std::function<void()>;

    explicit AccountManagerCommands(frmAccountManager *window);
    ~AccountManagerCommands() override;

    void setEditorOpener(EditorOpener opener);
    void setPrintOpener(PrintOpener opener);
    void setJobFormOpener(JobFormOpener opener);
    void setImportRunner(ImportRunner runner);

    QAction *action(const QString &key) const { return m_actions.value(key); }
    QList<QAction *> accountActions() const;
    QList<QAction *> jobActions() const;
    // Enables each command whose window is available (after a wait frame
    // enabled every control).
    void updateAvailability();

public Q_SLOTS:
    // A toolbar click.
    void dispatch(const QString &key);

private:
    struct RowValues {
        QString accountNumber;
        QString folder;
        int revisionCode = 0;
        QString revisionText;
    };
    static RowValues rowValues(const RecordSet::Row &row);
    void run(Command command, const RowValues &row);

    void NewAccountFromSelected(const QString &accountNumber);
    std::pair<QString, QString> AskNewAccount(Customer &source);
    std::unique_ptr<Customer> CreateCustomerCopy(
        Customer &source, const QString &number, const QString &folder);
    bool CopyAccountData(Customer &source, Customer &destination);
    void OpenAccountEditor(const QString &accountNumber, const QString &folder, bool edit);
    void DeleteAccount(const QString &accountNumber, const QString &folder);
    void PrintAccount(const QString &accountNumber);
    void UpgradeSelectedAccount(
        const QString &accountNumber, const QString &folder, const QString &revisionText);
    void NewJob(const QString &accountNumber, const QString &folder, int revisionCode);
    void OpenJob(const QString &accountNumber, bool edit, int revisionCode);
    void DeleteJob(const QString &accountNumber);
    void runJobForm(const QString &accountNumber, int revisionCode, JobMode mode);

    std::unique_ptr<Customer> openCustomer(const QString &accountNumber, bool lock);
    void showError(ErrorName name, bool exclamation = false);
    void showError(ErrorName name, const QString &text, bool exclamation = false);
    void createActions();

    frmAccountManager *m_window;
    QHash<QString, QAction *> m_actions;
    EditorOpener m_editorOpener;
    PrintOpener m_printOpener;
    JobFormOpener m_jobFormOpener;
    ImportRunner m_importRunner;
};
