/*
 * Tells from the command line and the environment whether a graphical program has a display to
 * open on. A platform chosen explicitly or a Wayland display settles the matter before DISPLAY is
 * looked at. missingDisplay returns the reason as text, empty when nothing is found missing, and
 * canOpen prints it to stderr and turns it into a yes or no.
 */
#include "platform/ui/DisplayCheck.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

namespace DisplayCheck
{

namespace
{

bool platformChosen(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        // Comparing with the "=" included keeps "-platformtheme" from matching.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// ":1" and ":1.0" are local displays with a socket in /tmp/.X11-unix; a
// display on another host cannot be checked from here and is left to Qt.
bool xDisplayReachable(const QString &display)
{
    static const QRegularExpression local(QStringLiteral("^(unix)?:(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch match = local.match(display);
    if (!match.hasMatch())
        return true;
    // ":1.0" captures "1" and looks for X1; the socket must exist, but no connection is tried.
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + match.captured(2));
}

} // namespace

QString missingDisplay(int argc, char *argv[])
{
    if (platformChosen(argc, argv) || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QString display = qEnvironmentVariable("DISPLAY");
    QString what;
    if (display.isEmpty())
        what = QStringLiteral("no display (DISPLAY is not set)");
    else if (!xDisplayReachable(display))
        what = QStringLiteral("the display %1 cannot be reached").arg(display);
    else
        return {};
    return what + QStringLiteral(". Run it on a desktop, under xvfb-run, or with QT_QPA_PLATFORM=offscreen.");
}

bool canOpen(const char *program, int argc, char *argv[])
{
    const QString missing = missingDisplay(argc, argv);
    if (missing.isEmpty())
        return true;
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(missing));
    return false;
}

} // namespace DisplayCheck
