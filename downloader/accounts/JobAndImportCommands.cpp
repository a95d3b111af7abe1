#include "JobAndImportCommands.h"

#include "AccountManagerCommands.h"
#include "Importer.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "frmAccountManager.h"
#include "frmJob.h"
#include "platform/ui/MessageBoxService.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImportCommand, "korvel.accounts.import.command")

namespace JobAndImportCommands
{

namespace
{

// The program's own database is in use by this very process (and held by its
// sole-use lock), so it can never be a source; say so rather than calling it
// incompatible.
void showOwnDatabase()
{
    General::showError(DlError::ImportFile,
        QStringLiteral("The selected file is the database this program is using; "
                       "accounts cannot be imported from it."),
        General::OkExclamation);
}

bool isOwnDatabase(frmAccountManager *window, const QString &path)
{
    const ConnectionInfo own = window->connection().info();
    if (own.dialect != Dialect::SQLite)
        return false;
    const QString chosen = QFileInfo(path).canonicalFilePath();
    return !chosen.isEmpty() && chosen == QFileInfo(own.databasePath).canonicalFilePath();
}

// Why a file cannot be read, or nothing when it can.
QString unreadableReason(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return {};
}

void showIncompatibleFile()
{
    General::showError(
        DlError::ImportFile, QStringLiteral("Incompatible file type selected"), General::OkExclamation);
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
        // The documents folder, not the program folder: nothing may touch the
        // files of the live database there but SQLite.
        QStringLiteral("Select database to inport accounts from"), QString(),
        QStringLiteral("Korvel databases (*.db);;All files (*)"));
    if (path.isEmpty())
        return;
    if (isOwnDatabase(window, path)) {
        showOwnDatabase();
        return;
    }

    // The source is read, never written: no lock file, no journal change,
    // nothing left beside it, and a file the user may only read imports.
    const QString sourcePath = QFileInfo(path).absoluteFilePath();
    const QString unreadable = unreadableReason(sourcePath);
    if (!unreadable.isEmpty()) {
        General::showError(DlError::ImportFile,
            QStringLiteral("The selected file cannot be read: %1").arg(unreadable), General::OkExclamation);
        return;
    }
    DbConnection source;
    try {
        ConnectionInfo info;
        info.dialect = Dialect::SQLite;
        info.databasePath = sourcePath;
        // Sole use: a source that a program of this system has open is
        // refused rather than read while it changes.
        source = DbConnection::open(info, DbConnection::ExclusiveUse | DbConnection::ReadOnly);
    } catch (const DbError &error) {
        qCWarning(lcImportCommand) << "opening" << path << "failed:" << error.text();
        if (error.errorClass() == DbErrorClass::Locked)
            General::showError(DlError::ImportFile, error.text(), General::OkExclamation);
        else
            showIncompatibleFile();
        return;
    }
    // SQLite reads the file at its first statement: a file of another kind
    // is told here, before the importer looks for its tables.
    try {
        source.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } catch (const DbError &error) {
        qCWarning(lcImportCommand) << "reading" << path << "failed:" << error.text();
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
