#pragma once

#include "AccountFilter.h"
#include "platform/db/DbConnection.h"

#include <QWidget>
#include <memory>

class AccountListModel;
class AccountManagerCommands;
struct ErrorName;
class Operator;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolBar;
class RecordSet;

// "Account Manager": every account of the database with its scheduled job,
// narrowed by folder, account number and job filters (applied a few seconds
// after the last change), sorted by a header click, and kept current after
// each command. The toolbar's commands are AccountManagerCommands.
//
// The main window creates one instance, sets connection and current
// operator, and shows it in the workspace; the list loads when the window is
// first shown (or by load()). While a delete, copy or upgrade runs the window
// reports Busy and refuses to close.
class frmAccountManager : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Busy READ isBusy)
    Q_PROPERTY(QString BusyMessage READ busyMessage)

public:
    // How long the filters wait after the last change of a filter control.
    static constexpr int FilterDelayMilliseconds = 3000;

    explicit frmAccountManager(QWidget *parent = nullptr);
    ~frmAccountManager() override;

    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection) { m_connection = connection; }
    std::shared_ptr<Operator> currentOperator() const { return m_currentOperator; }
    void setCurrentOperator(const std::shared_ptr<Operator> &currentOperator)
    {
        m_currentOperator = currentOperator;
    }

    bool isBusy() const { return m_busy; }
    QString busyMessage() const { return m_busyMessage; }
    // Busy on with the phrase that ends refusals ("an account is being
    // copied"), or off.
    void setBusy(bool busy, const QString &message = {});

    // Opens the list (error 101 without a connection). Called by the first show.
    bool load();
    bool isLoaded() const { return m_loaded; }

    // The filter the controls describe now, applied or not yet.
    AccountFilter filterFromControls() const;
    bool isFilterPending() const;

    // The row the grid shows selected (the operator's last click), -1 when
    // none is: the row every command works on.
    int shownRow() const;

    // The list's sort ("Folder ASC" after loading): field and direction.
    QString sortText() const { return m_sortText; }

    AccountManagerCommands *commands() const { return m_commands; }
    RecordSet *accountList() const { return m_accounts.get(); }
    AccountListModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QToolBar *toolBar() const { return m_toolBar; }
    QLineEdit *folderFilterBox() const { return m_folderFilter; }
    QLineEdit *accountNumberFilterBox() const { return m_accountNumberFilter; }
    QComboBox *jobFilterList() const { return m_jobFilter; }

    // The wait frame around every list operation and command: hourglass and
    // every control disabled; nested frames close with the outermost.
    void beginWait();
    void endWait();

public Q_SLOTS:
    // Reads the list again; the sort and the selected account stay, and a
    // filter typed but not yet applied is applied.
    void refresh();
    // What the filter timer does when it fires.
    void applyFilter();
    // A header click: ascending, or descending when already ascending by it.
    void sortByColumn(int column);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolBar();
    void createFilters();
    void createGrid();
    void openAccountList();
    void restartFilterTimer();
    void showNoRecordsFound();
    bool selectAccount(const QVariant &accountId);
    void showCurrentRow();
    void keepColumnWidths();
    void restoreColumnWidths();
    void showError(ErrorName name, bool exclamation = false);
    void showError(ErrorName name, const QString &text, bool exclamation = false);

    DbConnection m_connection;
    std::shared_ptr<Operator> m_currentOperator;
    std::unique_ptr<RecordSet> m_accounts;
    bool m_loaded = false;
    QString m_sortText;
    bool m_busy = false;
    QString m_busyMessage;
    int m_waitDepth = 0;
    bool m_applyingWidths = false;

    AccountManagerCommands *m_commands = nullptr;
    AccountListModel *m_model = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLineEdit *m_folderFilter = nullptr;
    QLineEdit *m_accountNumberFilter = nullptr;
    QComboBox *m_jobFilter = nullptr;
    QPushButton *m_refresh = nullptr;
    QTableView *m_grid = nullptr;
    QTimer *m_filterTimer = nullptr;
};
