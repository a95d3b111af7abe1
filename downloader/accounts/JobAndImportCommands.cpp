#include "JobAndImportCommands.h"

#include "AccountManagerCommands.h"
#include "Importer.h"
#include "common/General.h"
#include "common/KorvelError.h"
#include "common/ProgramFolder.h"
#include "frmAccountManager.h"
#include "frmJob.h"
#include "platform/ui/MessageBoxService.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImportCommand, "korvel.accounts.import.command")

namespace JobAndImportCommands
{

namespace
{

void showIncompatibleFile()
{
    General::showError(118, QStringLiteral("Incompatible file type selected"), General::OkExclamation);
}

// The window's wait frame for the life of a scope.
class WaitScope
{
public:
    explicit WaitScope(frmAccountManager *window)
        : m_window(window)
    {
        m_window->beginWait();
    }
    ~WaitScope() { m_window->endWait(); }

private:
    frmAccountManager *m_window;
};

} // namespace

void install(frmAccountManager *window)
{
    AccountManagerCommands *commands = window->commands();
    commands->setJobFormOpener(
        [window](const QString &accountNumber, int panelVersion, AccountManagerCommands::JobMode mode) {
            openJobForm(window, accountNumber, panelVersion, int(mode));
        });
    commands->setImportRunner([window] { ImportAccounts(window); });
}

void openJobForm(frmAccountManager *window, const QString &accountNumber, int panelVersion, int mode)
{
    frmJob form(window);
    form.setConnection(window->connection());
    form.setAccountNumber(accountNumber);
    form.setPanelVersion(panelVersion);
    form.setMode(mode);
    form.exec();
}

void ImportAccounts(frmAccountManager *window)
{
    const QString path = MessageBoxService::instance()->openFileName(
        QStringLiteral("Select database to inport accounts from"), programFolder(),
        QStringLiteral("Korvel databases (*.db);;All files (*)"));
    if (path.isEmpty())
        return;

    DbConnection source;
    try {
        ConnectionInfo info;
        info.dialect = Dialect::SQLite;
        info.databasePath = QFileInfo(path).absoluteFilePath();
        // Sole use: nobody may change the file while it is read, and the
        // program's own database (which it holds) is refused.
        source = DbConnection::open(info, DbConnection::ExclusiveUse | DbConnection::MustExist);
    } catch (const DbError &error) {
        qCWarning(lcImportCommand) << "opening" << path << "failed:" << error.text();
        showIncompatibleFile();
        return;
    }

    WaitScope wait(window);
    Importer importer(window);
    importer.Connections(source, window->connection());
    try {
        importer.ImportData();
    } catch (const KorvelError &error) {
        General::showError(error);
    } catch (const DbError &error) {
        qCWarning(lcImportCommand) << "importing from" << path << "failed:" << error.text();
        showIncompatibleFile();
    }
}

} // namespace JobAndImportCommands
