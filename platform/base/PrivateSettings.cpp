/*
 * Makes sure a settings file exists with private permissions before QSettings writes it. An
 * existing file ends the work at once; otherwise makeFolder() builds the missing folders from the
 * top down and the empty file follows, stopping at the first failure.
 */
#include "PrivateSettings.h"

#include "PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace PrivateSettings
{

namespace
{

// Call directly after the failed system call, while errno still holds its cause.
QString reason(const QString &path)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Creates the missing folders of path, each 0700 (the umask can only take
// bits away); folders that exist keep their modes.
bool makeFolder(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    // The recursion ends at a folder that exists, at the latest the root, which is its own parent.
    if (parent != info.absoluteFilePath() && !makeFolder(parent, error))
        return false;
    // EEXIST counts as success: another program may have made the folder since the check above.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (error)
        *error = reason(path);
    return false;
}

} // namespace

bool prepare(const QSettings &settings, QString *error)
{
    const QString path = settings.fileName();
    if (QFileInfo::exists(path))
        return true;
    if (!makeFolder(QFileInfo(path).absolutePath(), error))
        return false;
    QString why;
    if (PrivateFile::createIfMissing(path, &why))
        return true;
    if (error)
        *error = path + QStringLiteral(": ") + why;
    return false;
}

} // namespace PrivateSettings
