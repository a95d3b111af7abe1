#include "common/ProgramInfo.h"
#include "dbmanager/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramInfo::setCurrent({ QStringLiteral("Kestrum"), 1, 4, 0,
        QStringLiteral("Database manager for the Korvel downloader.") });

    frmMain window;
    window.show();
    return app.exec();
}
