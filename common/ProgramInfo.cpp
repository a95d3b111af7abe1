#include "ProgramInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <optional>

namespace {
std::optional<ProgramInfo> g_current;
}

ProgramInfo ProgramInfo::current()
{
    if (g_current)
        return *g_current;
    ProgramInfo info;
    info.title = QGuiApplication::applicationDisplayName();
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    info.major = parts.value(0).toInt();
    info.minor = parts.value(1).toInt();
    info.revision = parts.value(2).toInt();
    return info;
}

void ProgramInfo::setCurrent(const ProgramInfo &info)
{
    g_current = info;
    QGuiApplication::setApplicationDisplayName(info.title);
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(info.major).arg(info.minor).arg(info.revision));
}
