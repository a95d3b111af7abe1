/*
 * Runs the monitor's window inside the application object; when startUp() fails, the process ends
 * with exit code 1 before show() or the event loop.
 */
#include "common/ProgramInfo.h"
#include "monitor/frmKolvatusParent.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramInfo::setCurrent({ QStringLiteral("Kolvat"), 1, 4, 37,
        QStringLiteral("Job-status monitor of the Korvel communications server.") });

    frmKolvatusParent window;
    if (!window.startUp())
        return 1;
    window.show();
    return app.exec();
}
