/*
 * Creates the toolbar actions of the account manager and carries out their commands on the account
 * selected in the grid. The Commands table describes the buttons; a triggered action goes to
 * dispatch, which reads the selected row, and from there to run, which picks the method. Commands
 * that change an account open it as a Customer with its lock and have the window re-read its list
 * afterwards. The editor, print, job and import parts are callbacks set from outside, and an
 * action that needs one stays disabled until it is there.
 */
#include "AccountManagerCommands.h"

#include "AccountListModel.h"
#include "Customer.h"
#include "UpgradeAccount.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "controls/datasource/KorvelDataSource.h"
#include "frmAccountManager.h"
#include "frmNewAccount.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QAction>
#include <QLoggingCategory>
#include <QTableView>

Q_LOGGING_CATEGORY(lcCommands, "korvel.accounts.commands")

namespace
{

using Command = AccountManagerCommands::Command;

// What a command needs before it can be offered.
enum class Needs { Nothing, Editor, Printer, JobForm, Importer };

// The key joins a row to its action: createActions stores the action under it and dispatch finds
// both by it, so keys must be unique. Captions need not be, as "New", "Edit", "View" and "Delete"
// stand on both toolbars.
struct CommandRow {
    Command command;
    const char *key; // the toolbar button's object name
    const char *caption;
    bool onJobToolbar;
    Needs needs;
};

// Every toolbar command once, in toolbar order (the account toolbar's first).
constexpr CommandRow Commands[] = {
    { Command::NewAccount, "btnNewAccount", QT_TRANSLATE_NOOP("AccountManagerCommands", "New"), false,
        Needs::Nothing },
    { Command::EditAccount, "btnEditAccount", QT_TRANSLATE_NOOP("AccountManagerCommands", "Edit"), false,
        Needs::Editor },
    { Command::ViewAccount, "btnViewAccount", QT_TRANSLATE_NOOP("AccountManagerCommands", "View"), false,
        Needs::Editor },
    { Command::DeleteAccount, "btnDeleteAccount", QT_TRANSLATE_NOOP("AccountManagerCommands", "Delete"),
        false, Needs::Nothing },
    { Command::PrintAccount, "btnPrintAccount", QT_TRANSLATE_NOOP("AccountManagerCommands", "Print"), false,
        Needs::Printer },
    { Command::UpgradeAccount, "btnUpgradeAccount", QT_TRANSLATE_NOOP("AccountManagerCommands", "Upgrade"),
        false, Needs::Nothing },
    { Command::Import, "btnImport", QT_TRANSLATE_NOOP("AccountManagerCommands", "Import"), false,
        Needs::Importer },
    { Command::NewJob, "btnNewJob", QT_TRANSLATE_NOOP("AccountManagerCommands", "New"), true,
        Needs::JobForm },
    { Command::CopyJob, "btnCopyJob", QT_TRANSLATE_NOOP("AccountManagerCommands", "Copy"), true,
        Needs::Nothing },
    { Command::EditJob, "btnEditJob", QT_TRANSLATE_NOOP("AccountManagerCommands", "Edit"), true,
        Needs::JobForm },
    { Command::ViewJob, "btnViewJob", QT_TRANSLATE_NOOP("AccountManagerCommands", "View"), true,
        Needs::JobForm },
    { Command::DeleteJob, "btnDeleteJob", QT_TRANSLATE_NOOP("AccountManagerCommands", "Delete"), true,
        Needs::Nothing },
};

// Null for a key that is not in the table. The pointer leads into the constant table and so stays
// valid.
const CommandRow *commandRow(const QString &key)
{
    for (const CommandRow &row : Commands) {
        if (key == QLatin1String(row.key))
            return &row;
    }
    return nullptr;
}

// Keeps the order of the table, which makes that order the order of the buttons: seven keys for
// the account toolbar, five for the job toolbar.
QStringList toolbarKeys(bool jobToolbar)
{
    QStringList keys;
    for (const CommandRow &row : Commands) {
        if (row.onJobToolbar == jobToolbar)
            keys.append(QLatin1String(row.key));
    }
    return keys;
}

QString factoryDefault()
{
    return QString::fromLatin1(Customer::FactoryDefaultFolder);
}

// The window's wait frame for the life of a scope.
class WaitFrame
{
public:
    explicit WaitFrame(frmAccountManager *window)
        : m_window(window)
    {
        m_window->beginWait();
    }
    // Runs when a command returns early or throws as well, so beginWait and endWait stay paired.
    ~WaitFrame() { m_window->endWait(); }

private:
    frmAccountManager *m_window;
};

// Busy for the life of a scope; every way out clears it.
class BusyScope
{
public:
    BusyScope(frmAccountManager *window, const QString &message)
        : m_window(window)
    {
        m_window->setBusy(true, message);
    }
    ~BusyScope() { m_window->setBusy(false); }

private:
    frmAccountManager *m_window;
};

} // namespace

const QStringList &AccountManagerCommands::accountKeys()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QStringList keys = toolbarKeys(false);
    return keys;
}

const QStringList &AccountManagerCommands::jobKeys()
{
    static const QStringList keys = toolbarKeys(true);
    return keys;
}

// The window is also the QObject parent and deletes this object. createActions must come first,
// since updateAvailability expects an action for every row of the table. With no callback set yet,
// only the rows with Needs::Nothing start enabled.
AccountManagerCommands::AccountManagerCommands(frmAccountManager *window)
    : QObject(window)
    , m_window(window)
{
    createActions();
    updateAvailability();
}

AccountManagerCommands::~AccountManagerCommands() = default;

void AccountManagerCommands::createActions()
{
    for (const CommandRow &row : Commands) {
        const QString key = QLatin1String(row.key);
        auto *action = new QAction(tr(row.caption), this);
        action->setObjectName(key);
        // The key is captured by value, because the loop's own variable is gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, this, [this, key] { dispatch(key); });
        m_actions.insert(key, action);
    }
}

QList<QAction *> AccountManagerCommands::accountActions() const
{
    QList<QAction *> actions;
    for (const QString &key : accountKeys())
        actions.append(m_actions.value(key));
    return actions;
}

QList<QAction *> AccountManagerCommands::jobActions() const
{
    QList<QAction *> actions;
    for (const QString &key : jobKeys())
        actions.append(m_actions.value(key));
    return actions;
}

// An empty function is allowed and disables Edit and View again, since availability is worked out
// anew each time. The other three setters work the same way.
void AccountManagerCommands::setEditorOpener(EditorOpener opener)
{
    m_editorOpener = std::move(opener);
    updateAvailability();
}

void AccountManagerCommands::setPrintOpener(PrintOpener opener)
{
    m_printOpener = std::move(opener);
    updateAvailability();
}

void AccountManagerCommands::setJobFormOpener(JobFormOpener opener)
{
    m_jobFormOpener = std::move(opener);
    updateAvailability();
}

void AccountManagerCommands::setImportRunner(ImportRunner runner)
{
    m_importRunner = std::move(runner);
    updateAvailability();
}

// Looks only at the table and the callbacks, not at the selection. A command therefore stays
// enabled with no account selected, and dispatch tells the operator so.
void AccountManagerCommands::updateAvailability()
{
    for (const CommandRow &row : Commands) {
        bool available = true;
        switch (row.needs) {
        case Needs::Nothing:
            break;
        case Needs::Editor:
            available = bool(m_editorOpener);
            break;
        case Needs::Printer:
            available = bool(m_printOpener);
            break;
        case Needs::JobForm:
            available = bool(m_jobFormOpener);
            break;
        case Needs::Importer:
            available = bool(m_importRunner);
            break;
        }
        m_actions.value(QLatin1String(row.key))->setEnabled(available);
    }
}

// For names that hold a finished text. A name whose text is a format with %1 has to be filled in
// with arg first, as the callers of General::showError do.
void AccountManagerCommands::showError(ErrorName name, bool exclamation)
{
    showError(name, name.text.toString(), exclamation);
}

void AccountManagerCommands::showError(ErrorName name, const QString &text, bool exclamation)
{
    General::showError(name, text, exclamation ? General::OkExclamation : General::OkOnly);
}

// Copies what the commands need out of the row before one of them runs, so re-reading the list
// cannot change the values under it. The revision is kept twice: as the stored number for the job
// form and as the grid's text for the upgrade dialog.
AccountManagerCommands::RowValues AccountManagerCommands::rowValues(const RecordSet::Row &row)
{
    RowValues values;
    values.accountNumber = row.value(QStringLiteral("DownloaderAccountNumber")).toString();
    values.folder = row.value(QStringLiteral("Folder")).toString();
    values.revisionCode = qint16(row.value(QStringLiteral("PanelRevision")).toInt());
    values.revisionText = AccountListModel::revisionText(
        row.value(QStringLiteral("PanelType")), row.value(QStringLiteral("PanelRevision")));
    return values;
}

void AccountManagerCommands::dispatch(const QString &key)
{
    const CommandRow *command = commandRow(key);
    const QAction *action = m_actions.value(key);
    // The enabled test also stands for the callback: Import is enabled only while m_importRunner
    // is set, so it is called below without another check.
    if (!command || !action || !action->isEnabled())
        return;
    // Handled before the selection is looked at, so an import also works when the list is empty.
    if (command->command == Command::Import) {
        m_importRunner();
        return;
    }
    // The command works on the row the grid shows selected, the operator's
    // last click, and reads it from the list's rows at that place: never
    // from wherever the list's cursor was left by a re-read or a filter.
    RecordSet *list = m_window->accountList();
    // A missing or closed list gives -1, and the test below then ends the command before the list
    // is used.
    const int shown = list && list->isOpen() ? m_window->shownRow() : -1;
    if (shown < 0 || shown >= list->recordCount()) {
        MessageBoxService::instance()->messageBox(
            tr("No account selected"), MessageBoxService::OkOnly, tr("New Job"));
        return;
    }
    // Brings the model's current row into line with the selection. The values are still read by
    // position on the next line and do not depend on it.
    m_window->model()->setCurrentRow(shown);
    const RowValues row = rowValues(list->row(shown));
    // Lasts until run returns, and so covers the dialogs a command opens as well as its work.
    WaitFrame frame(m_window);
    run(command->command, row);
}

// Edit and View share one method for accounts and one for jobs, told apart by the flag: true for
// editing, false for viewing.
void AccountManagerCommands::run(Command command, const RowValues &row)
{
    switch (command) {
    case Command::NewAccount:
        NewAccountFromSelected(row.accountNumber);
        break;
    case Command::EditAccount:
        OpenAccountEditor(row.accountNumber, row.folder, true);
        break;
    case Command::ViewAccount:
        OpenAccountEditor(row.accountNumber, row.folder, false);
        break;
    case Command::DeleteAccount:
        DeleteAccount(row.accountNumber, row.folder);
        break;
    case Command::PrintAccount:
        PrintAccount(row.accountNumber);
        break;
    case Command::UpgradeAccount:
        UpgradeSelectedAccount(row.accountNumber, row.folder, row.revisionText);
        break;
    case Command::NewJob:
        NewJob(row.accountNumber, row.folder, row.revisionCode);
        break;
    case Command::EditJob:
        OpenJob(row.accountNumber, true, row.revisionCode);
        break;
    case Command::ViewJob:
        OpenJob(row.accountNumber, false, row.revisionCode);
        break;
    case Command::DeleteJob:
        DeleteJob(row.accountNumber);
        break;
    case Command::CopyJob: // has no command of its own
    case Command::Import: // needs no row, run before
        break;
    }
}

// The connection has to be set before OpenCustomer uses it. The caller owns the result; if opening
// throws, the unique_ptr deletes the half-opened object and the exception goes on to the command,
// which words the message.
std::unique_ptr<Customer> AccountManagerCommands::openCustomer(const QString &accountNumber, bool lock)
{
    auto customer = std::make_unique<Customer>();
    customer->setConnection(m_window->connection());
    customer->OpenCustomer(accountNumber, lock);
    return customer;
}

// Opens the source with its lock and keeps it open while the operator is asked for a number. A
// failure to create the new row is shown and the question comes again; a failure to open the
// source or to copy its data ends the command through the outer handlers.
void AccountManagerCommands::NewAccountFromSelected(const QString &accountNumber)
{
    std::unique_ptr<Customer> source;
    std::unique_ptr<Customer> created;
    try {
        source = openCustomer(accountNumber, true);
        for (;;) {
            const auto [number, folder] = AskNewAccount(*source);
            // An empty number means the operator gave up. Nothing has been written then, and the
            // code after the handlers still releases the source and refreshes the list.
            if (number.isEmpty())
                break;
            try {
                created = CreateCustomerCopy(*source, number, folder);
            } catch (const KorvelError &error) {
                // An existing number and locked records keep their own text, with advice added,
                // because the operator can act on them. Any other error is shown with the general
                // text of CreateCustomer.
                if (error.is(DlError::AccountExists))
                    showError(DlError::AccountExists,
                        error.text() + QStringLiteral("  Please choose a different one."));
                else if (error.is(DlError::RecordsLocked))
                    showError(DlError::RecordsLocked,
                        error.text()
                            + QStringLiteral("\n  Please try creating a new account at a later time."));
                else
                    showError(DlError::CreateCustomer);
                continue;
            } catch (const DbError &error) {
                // A locked database while the new account was opened with
                // its lock: the operator may try again.
                qCWarning(lcCommands) << "creating account" << number << "failed:" << error.text();
                showError(DlError::CreateCustomer);
                continue;
            }
            bool copied = false;
            {
                // The inner braces end the busy state before the question below is asked, and also
                // when copying throws.
                BusyScope busy(m_window, QStringLiteral("an account is being copied"));
                copied = CopyAccountData(*source, *created);
            }
            // When nothing was copied, CopyAccountData has already shown the error and deleted the
            // new account, so there is nothing to edit.
            if (copied && m_editorOpener) {
                const int answer = MessageBoxService::instance()->messageBox(
                    QStringLiteral("Do you want to edit account now?"),
                    int(MessageBoxService::YesNo) | int(MessageBoxService::Question));
                if (answer == MessageBoxService::Yes) {
                    // The editor opens the same account again and asks for its lock, so this
                    // Customer has to be gone first.
                    created.reset();
                    OpenAccountEditor(number, QString(), true);
                }
            }
            break;
        }
    } catch (const KorvelError &error) {
        // A cancelled copy keeps its own number. The other failures are shown under CopyAccount,
        // where only a deleted or a locked source account gets a text that names the cause.
        if (error.is(KorvelDataSource::Canceled)) {
            showError(KorvelDataSource::Canceled, error.text());
        } else {
            QString text = QStringLiteral("Error copying account.");
            if (error.is(DlError::AccountMissing))
                text = QStringLiteral("Account %1 has been deleted by another user.").arg(accountNumber);
            else if (error.is(DlError::AccountLocked))
                text = error.text();
            showError(DlError::CopyAccount, text);
        }
    } catch (const std::exception &error) {
        qCWarning(lcCommands) << "new account failed:" << error.what();
        showError(DlError::CopyAccount, QStringLiteral("Error copying account."));
    }
    // Both pointers are declared outside the try, so they are let go here after success,
    // cancellation and failure alike, before the list is re-read.
    created.reset();
    source.reset();
    m_window->refresh();
}

// Fills the dialog from the source and returns what it holds once closed. The result of exec() is
// not used; the caller goes by whether the number is empty.
std::pair<QString, QString> AccountManagerCommands::AskNewAccount(Customer &source)
{
    RecordSet *row = source.recordSet();
    frmNewAccount dialog(m_window);
    dialog.setSourceAccountNumber(source.accountNumber());
    dialog.setSourcePanelType(quint8(row->value(QStringLiteral("PanelType")).toInt()));
    dialog.setSourcePanelRevision(quint8(row->value(QStringLiteral("PanelRevision")).toInt()));
    const QVariant folder = row->value(QStringLiteral("Folder"));
    // Without a stored folder the dialog keeps its own initial value.
    if (!folder.isNull())
        dialog.setDestinationFolder(folder.toString());
    dialog.exec();
    return { dialog.destinationAccountNumber(), dialog.destinationFolder() };
}

// Writes the new row through a short-lived Customer and then opens it afresh with its lock. The
// caller gets that locked account, or the exception that prevented it. An exception from Copy
// itself passes straight out, without the removal below.
std::unique_ptr<Customer> AccountManagerCommands::CreateCustomerCopy(
    Customer &source, const QString &number, const QString &folder)
{
    {
        Customer writer;
        writer.setConnection(m_window->connection());
        writer.Copy(*source.recordSet(), number, folder);
    }
    try {
        return openCustomer(number, true);
    } catch (...) {
        // The row is written but cannot be opened with its lock: it is taken
        // back quietly, so that no account without programming stays and the
        // same number can be tried again.
        try {
            Customer written;
            written.setConnection(m_window->connection());
            // Opened without the lock this time, as getting the lock may be the very thing that
            // failed.
            written.OpenCustomer(number, false);
            written.DiscardNewRow();
        } catch (const std::exception &error) {
            // Failing to remove the row is only logged, so that it does not take the place of the
            // first failure.
            qCWarning(lcCommands) << "the new account" << number
                                  << "could not be taken back:" << error.what();
        }
        // The inner handler has ended by now, so this passes on the exception from openCustomer.
        // The caller needs its type and number to choose the message.
        throw;
    }
}

// True means the programming was copied. False means the panel type is not supported, which has
// been shown here already. Other failures are thrown as Canceled or CopyAccountData. The
// destination is deleted in each of these failures, so the caller must not go on using it.
bool AccountManagerCommands::CopyAccountData(Customer &source, Customer &destination)
{
    RecordSet *row = source.recordSet();
    const int panelType = quint8(row->value(QStringLiteral("PanelType")).toInt());
    if (!General::isSupportedPanelType(panelType)) {
        General::showError(DlError::UnknownPanelType.arg(panelType));
        // An account without its programming is no account: take it back.
        destination.Delete(true);
        return false;
    }
    try {
        KorvelDataSource from;
        from.setValidate(true);
        from.setAccountNumber(source.accountNumber());
        from.setConnection(m_window->connection());
        KorvelDataSource to;
        to.setValidate(false);
        to.setAccountNumber(destination.accountNumber());
        to.setConnection(m_window->connection());
        to.Copy(&from);
    } catch (const std::exception &error) {
        // The cause is converted and logged before the destination is deleted, so it is on record
        // even if the deletion throws in its turn.
        const KorvelError failure = KorvelError::from(error);
        qCWarning(lcCommands) << "copying account data failed:" << failure.text();
        destination.Delete(true);
        // Only cancelling keeps its identity, since the caller reports it under its own number.
        // Every other cause becomes CopyAccountData, and its details remain in the log.
        if (failure.is(KorvelDataSource::Canceled))
            throw KorvelError(KorvelDataSource::Canceled);
        throw KorvelError(DlError::CopyAccountData);
    }
    return true;
}

// Editing takes the account's lock, viewing does not. The factory default folder is closed to
// editing only, so its accounts can still be viewed.
void AccountManagerCommands::OpenAccountEditor(const QString &accountNumber, const QString &folder, bool edit)
{
    if (!m_editorOpener)
        return;
    if (edit && Customer::isFactoryDefault(folder)) {
        General::showError(DlError::EditFactoryDefault.arg(factoryDefault()));
        return;
    }
    try {
        std::unique_ptr<Customer> account = openCustomer(accountNumber, edit);
        RecordSet *row = account->recordSet();
        const int panelType = quint8(row->value(QStringLiteral("PanelType")).toInt());
        const int panelRevision = quint8(row->value(QStringLiteral("PanelRevision")).toInt());
        // Revisions 1 to 6 are accepted, so 0 and 7 are refused. A null revision becomes 0 and is
        // refused too. Returning here lets go of the account again.
        if (!General::isSupportedPanelType(panelType) || panelRevision < 1 || panelRevision > 6) {
            showError(DlError::UnsupportedPanelType);
            return;
        }
        // The account, with its lock when editing, passes to the editor here; the local pointer is
        // empty afterwards. The second argument is true for viewing.
        m_editorOpener(std::move(account), !edit);
    } catch (const std::exception &error) {
        const KorvelError failure = KorvelError::from(error);
        // A missing or locked account explains itself to the operator. Other causes are replaced
        // by the general sentence. DeleteAccount and UpgradeSelectedAccount choose in the same
        // way.
        const bool ownText = failure.is(DlError::AccountMissing) || failure.is(DlError::AccountLocked);
        showError(DlError::EditAccount,
            ownText ? failure.text() : QStringLiteral("Error occured while editing account."), true);
    }
}

// The folder is checked before the account is opened, so a refusal takes no lock. A failure
// returns without a refresh, since the list is re-read only after a deletion.
void AccountManagerCommands::DeleteAccount(const QString &accountNumber, const QString &folder)
{
    if (Customer::isFactoryDefault(folder)) {
        showError(DlError::ChangeFactoryDefault,
            QStringLiteral("Deleting of an account in the %1 folder isn't allowed.").arg(factoryDefault()));
        return;
    }
    try {
        // Declared before the customer and therefore destroyed after it: the window stays busy
        // until the account has been let go. Both are gone by the time the handler shows its
        // message.
        BusyScope busy(m_window, QStringLiteral("an account is being deleted"));
        auto customer = openCustomer(accountNumber, true);
        customer->Delete(false);
    } catch (const std::exception &error) {
        const KorvelError failure = KorvelError::from(error);
        const bool ownText = failure.is(DlError::AccountMissing) || failure.is(DlError::AccountLocked)
            || failure.is(DlError::FactoryDefaultAccount);
        showError(DlError::DeleteAccount,
            ownText ? QStringLiteral("Error occured while deleting account. ") + failure.text()
                    : QStringLiteral("Error occured while deleting account."),
            true);
        return;
    }
    m_window->refresh();
}

// Takes no lock of its own and leaves the opening of the account to the callback. The list is
// re-read after a failure as well.
void AccountManagerCommands::PrintAccount(const QString &accountNumber)
{
    if (!m_printOpener)
        return;
    try {
        m_printOpener(accountNumber);
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
    }
    m_window->refresh();
}

void AccountManagerCommands::UpgradeSelectedAccount(
    const QString &accountNumber, const QString &folder, const QString &revisionText)
{
    if (Customer::isFactoryDefault(folder)) {
        showError(DlError::ChangeFactoryDefault,
            QStringLiteral("upgrading of an account in the %1 folder isn't allowed.").arg(factoryDefault()));
        return;
    }
    try {
        // The lock is taken before the dialog opens, so an account locked elsewhere is reported
        // before the operator has chosen a version, and this one stays reserved during the choice.
        auto customer = openCustomer(accountNumber, true);
        int version = 0;
        {
            // The braces destroy the dialog before the upgrade starts; only the chosen version is
            // carried out of them.
            UpgradeAccount dialog(m_window);
            dialog.setVersionString(revisionText);
            dialog.exec();
            version = dialog.version();
        }
        // Zero means that no version was chosen. The account is let go unchanged and the list is
        // not re-read.
        if (version == 0)
            return;
        BusyScope busy(m_window, QStringLiteral("an account is being upgraded"));
        customer->Upgrade(version, false);
        // Called inside the try, while the window is still busy, so an exception from it is
        // reported like one from Upgrade.
        customer->release();
    } catch (const std::exception &error) {
        const KorvelError failure = KorvelError::from(error);
        const bool ownText = failure.is(DlError::AccountMissing) || failure.is(DlError::AccountLocked)
            || failure.is(DlError::FactoryDefaultAccount);
        showError(DlError::UpgradeAccount,
            ownText ? QStringLiteral("Error occured while upgradeing account. ") + failure.text()
                    : QStringLiteral("Error occured while upgradeing account."),
            true);
        return;
    }
    m_window->refresh();
}

// Accounts in the factory default and template folders cannot have a job, and each case has its
// own message. Both are refused before the job form opens.
void AccountManagerCommands::NewJob(const QString &accountNumber, const QString &folder, int revisionCode)
{
    if (!m_jobFormOpener)
        return;
    if (Customer::isFactoryDefault(folder)) {
        General::showError(DlError::JobForFactoryDefault.arg(factoryDefault()));
        return;
    }
    if (Customer::isTemplate(folder)) {
        General::showError(DlError::JobForTemplate.arg(QLatin1String(Customer::TemplateFolder)));
        return;
    }
    runJobForm(accountNumber, revisionCode, JobMode::New);
}

// Goes straight to the form, because the folder rules are applied to new jobs only.
void AccountManagerCommands::OpenJob(const QString &accountNumber, bool edit, int revisionCode)
{
    runJobForm(accountNumber, revisionCode, edit ? JobMode::Edit : JobMode::View);
}

// The common end of the three job commands. The list is re-read even when the form threw, so it
// also shows what was changed before the failure.
void AccountManagerCommands::runJobForm(const QString &accountNumber, int revisionCode, JobMode mode)
{
    if (!m_jobFormOpener)
        return;
    try {
        m_jobFormOpener(accountNumber, revisionCode, mode);
    } catch (const std::exception &error) {
        // The job form reports its own failures.
        qCInfo(lcCommands) << "job form:" << error.what();
    }
    m_window->refresh();
}

// Opens the account with its lock first, so a locked account ends the command before the job table
// is read.
void AccountManagerCommands::DeleteJob(const QString &accountNumber)
{
    try {
        auto customer = openCustomer(accountNumber, true);
        // Declared after the customer and so destroyed before it, while the account is still open.
        std::unique_ptr<RecordSet> jobs;
        customer->CreateCustomerDependentRecordSet(jobs, QStringLiteral("tblJob"));
        // Exactly one row is required: with 0 rows nothing is deleted, and the error thrown here
        // reaches the handler below, which shows it with the account number.
        if (jobs->recordCount() != 1)
            throw DlError::NoJobScheduled.arg(accountNumber);
        // The one row has to be the current row before deleteRecord is called, and updateBatch
        // follows to write the deletion.
        jobs->moveFirst();
        jobs->deleteRecord();
        jobs->updateBatch();
    } catch (const KorvelError &error) {
        // A locked account may mean that its job is running, so the text points to the button that
        // ends such a job. Other errors are shown with their own text. In either case the command
        // returns without re-reading the list.
        if (error.is(DlError::AccountLocked)) {
            showError(DlError::AccountLocked,
                error.text()
                    + QStringLiteral("  The 'Abort this Job' button on the job status window maybe used to "
                                     "delete a job which is in progress."));
        } else {
            General::showError(error, General::OkExclamation);
        }
        return;
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
        return;
    }
    m_window->refresh();
}
