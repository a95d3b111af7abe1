#include "PrivateFile.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile
{

bool createIfMissing(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) {
        // O_EXCL does not follow a symbolic link; SQLite would, and make the
        // database wherever a link to nothing points.
        struct stat target = {};
        if (::stat(name.constData(), &target) == 0)
            return true;
        if (error)
            *error = errno == ENOENT ? QStringLiteral("it is a symbolic link to nothing")
                                     : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

int openLockFile(const QString &path, const QString &modelPath)
{
    mode_t mode = S_IRUSR | S_IWUSR;
    gid_t group = gid_t(-1);
    struct stat model = {};
    if (!modelPath.isEmpty() && ::stat(QFile::encodeName(modelPath).constData(), &model) == 0
        && (model.st_mode & S_IWGRP)) {
        mode |= S_IRGRP | S_IWGRP;
        group = model.st_gid;
    }
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) // another program made it meanwhile
            fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return -1;
    struct stat info = {};
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        // fstat's own reason, or: not a plain file.
        const int error = statted ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (info.st_uid == ::geteuid()) {
        // A failure leaves the file as it was: the lock itself still works.
        if (group != gid_t(-1) && info.st_gid != group && ::fchown(fd, uid_t(-1), group) != 0)
            mode &= ~(S_IRGRP | S_IWGRP);
        if ((info.st_mode & 07777) != mode)
            (void)::fchmod(fd, mode);
    }
    return fd;
}

bool restrictNew(QSaveFile &file, bool targetExisted)
{
    return targetExisted || file.setPermissions(Mode);
}

} // namespace PrivateFile
