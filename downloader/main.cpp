#include "common/ProgramInfo.h"
#include "common/frmStartupSplash.h"
#include "downloader/shell/DownloaderStartup.h"
#include "downloader/shell/frmDLMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramInfo::setCurrent({ QStringLiteral("Korvel Downloader"), 1, 4, 37,
        QStringLiteral("Downloader for Orv Korvel family of alarm panels.") });

    DownloaderStartup startup;
    if (!startup.run())
        return 1;

    frmDLMain window;
    window.setConnection(startup.connection());
    if (!window.load(startup.takeSplash()))
        return 1;
    window.show();
    return app.exec();
}
