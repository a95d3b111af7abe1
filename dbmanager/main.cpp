#include "common/ProgramInfo.h"
#include "dbmanager/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The window's caption is the program's title, so boxes without a title
    // of their own carry it too.
    ProgramInfo::setCurrent({ QStringLiteral("Korvel Downloader Database Manager"), 1, 4, 0,
        QStringLiteral("Database manager for the Korvel downloader.") });

    frmMain::removeLeftoverBackups();
    frmMain window;
    window.show();
    return app.exec();
}
