#include "common/ProgramInfo.h"
#include "common/frmStartupSplash.h"
#include "controls/KorvelV1.h"
#include "controls/datasource/AccountCacheFolder.h"
#include "downloader/accounts/AccountManagerCommands.h"
#include "downloader/accounts/Customer.h"
#include "downloader/accounts/JobAndImportCommands.h"
#include "downloader/accounts/JobTable.h"
#include "downloader/accounts/frmAccountManager.h"
#include "downloader/accounts/frmJobDefaults.h"
#include "downloader/accounts/frmLoadingSystemDefaults.h"
#include "downloader/editor/frmKorvelAccountEdit.h"
#include "downloader/reports/PrintForm.h"
#include "downloader/shell/DownloaderStartup.h"
#include "downloader/shell/frmDLMain.h"
#include "platform/ui/DisplayCheck.h"

#include <QApplication>

namespace
{

// The account manager keeps the main window's connection and always holds
// the operator the main window holds: after each login, and after operator
// maintenance changed the logged-in operator's own row.
QWidget *createAccountManager(frmDLMain *mainWindow)
{
    auto *manager = new frmAccountManager;
    manager->setConnection(mainWindow->connection());
    manager->setCurrentOperator(mainWindow->currentOperator());
    QObject::connect(
        mainWindow, &frmDLMain::currentOperatorChanged, manager, &frmAccountManager::setCurrentOperator);
    JobAndImportCommands::install(manager);
    manager->commands()->setPrintOpener([manager](const QString &accountNumber) {
        PrintForm::run(manager, manager->connection(), manager->currentOperator(), accountNumber);
    });
    manager->commands()->setEditorOpener([mainWindow](std::unique_ptr<Customer> account, bool viewOnly) {
        frmKorvelAccountEdit::open(mainWindow->workspace(),
            EditorRequest::forAccount(std::move(account), viewOnly), mainWindow->currentOperator());
    });
    return manager;
}

void openSystemDefaults(frmDLMain *mainWindow)
{
    frmLoadingSystemDefaults dialog(mainWindow);
    dialog.setConnection(mainWindow->connection());
    dialog.setCurrentOperator(mainWindow->currentOperator());
    dialog.exec();
}

// KorvelDL edits the job defaults of the first panel type; new jobs of every
// type are copied from them.
void openJobDefaults(frmDLMain *mainWindow)
{
    frmJobDefaults dialog(mainWindow);
    dialog.setConnection(mainWindow->connection());
    dialog.setPanelType(JobTable::JobDefaultsPanelType);
    dialog.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (!DisplayCheck::canOpen("KorvelDL", argc, argv))
        return 1;
    QApplication app(argc, argv);
    // The pages are created by ProgID: their libraries must be loaded.
    KorvelV1::registerClasses();
    ProgramInfo::setCurrent({ QStringLiteral("Korvel Downloader"), 1, 4, 37,
        QStringLiteral("Downloader for Orv Korvel family of alarm panels.") });

    DownloaderStartup startup;
    if (!startup.run())
        return 1;
    // Account caches that a killed run left behind hold access codes.
    AccountCacheFolder::removeLeftovers();

    frmDLMain window;
    window.setConnection(startup.connection());
    window.setAccountManagerFactory(createAccountManager);
    window.setSystemDefaultsOpener(openSystemDefaults);
    window.setJobDefaultsOpener(openJobDefaults);
    if (!window.load(startup.takeSplash()))
        return 1;
    window.show();
    return app.exec();
}
