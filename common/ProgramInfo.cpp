/*
 * Holds the program's title and version for the whole process and passes them on to the message
 * boxes and the Qt application object. Until setCurrent() is called, current() builds a substitute
 * from those two sources on each call.
 */
#include "ProgramInfo.h"

#include "platform/ui/MessageBoxService.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QStringList>
#include <optional>

namespace
{
std::optional<ProgramInfo> g_current;
}

ProgramInfo ProgramInfo::current()
{
    if (g_current)
        return *g_current;
    ProgramInfo info;
    info.title = MessageBoxService::programTitle();
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    // A missing or non-numeric part reads as 0: "1.4" gives 1, 4 and revision 0. The description
    // stays empty.
    info.major = parts.value(0).toInt();
    info.minor = parts.value(1).toInt();
    info.revision = parts.value(2).toInt();
    return info;
}

void ProgramInfo::setCurrent(const ProgramInfo &info)
{
    g_current = info;
    MessageBoxService::setProgramTitle(info.title);
    // One icon for every window of the program (and its child windows, which
    // would otherwise show the toolkit's own logo).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/korvel/korvel.png")));
    // Written in the dotted form that current() splits, for example "1.4.37".
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(info.major).arg(info.minor).arg(info.revision));
}
