/*
 * Passes help requests to the installed service or, without one, to a default service built on
 * first use, which opens the help file with the desktop's viewer or tells the operator in a
 * message box why it cannot.
 */
#include "HelpService.h"

#include "MessageBoxService.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcHelp, "korvel.help")

namespace
{

HelpService *g_installed = nullptr;

HelpService *defaultService()
{
    static HelpService service;
    return &service;
}

} // namespace

HelpService::~HelpService() = default;

HelpService *HelpService::instance()
{
    return g_installed ? g_installed : defaultService();
}

void HelpService::install(HelpService *service)
{
    // The default service is kept as nullptr, so installing it and installing nothing leave the
    // same state. The pointer is not owned: whoever installs a service must keep it alive until
    // another replaces it.
    g_installed = service == defaultService() ? nullptr : service;
}

void HelpService::showHelp(const QString &helpFile, Command command, int context, const QString &keyword)
{
    Request request;
    request.helpFile = helpFile;
    request.command = command;
    request.context = context;
    request.keyword = keyword;
    instance()->show(request);
}

QString HelpService::missingHelpText(const QString &helpFile)
{
    return QStringLiteral("Help is not available: the help file %1 is not installed.")
        .arg(QDir::toNativeSeparators(helpFile));
}

void HelpService::show(const Request &request)
{
    // An empty path or a folder counts as missing too, and the desktop is then not asked to open
    // anything.
    if (request.helpFile.isEmpty() || !QFileInfo(request.helpFile).isFile()) {
        MessageBoxService::instance()->messageBox(
            missingHelpText(request.helpFile), MessageBoxService::Information);
        return;
    }
    // The desktop's viewer for the file opens it; the topic of a context or
    // keyword is found there by the operator.
    qCDebug(lcHelp) << "help" << request.helpFile << request.command << request.context << request.keyword;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(request.helpFile))) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Help could not be opened: no program is set up to show %1.")
                .arg(QDir::toNativeSeparators(request.helpFile)),
            MessageBoxService::Information);
    }
}
