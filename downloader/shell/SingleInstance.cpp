#include "SingleInstance.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcInstance, "korvel.shell.instance")

QString SingleInstance::defaultLockPath()
{
    // /tmp rather than the user's runtime folder: the rule is one KorvelDL
    // per computer, whoever runs it.
    QString host = QSysInfo::machineHostName();
    host.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/tmp/KorvelDL-%1.lock").arg(host);
}

SingleInstance::SingleInstance(QString lockPath)
    : m_lockPath(std::move(lockPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the descriptor releases the lock
}

SingleInstance::Result SingleInstance::tryLock()
{
    if (m_fd >= 0)
        return Result::Acquired;
    const QByteArray path = QFile::encodeName(m_lockPath);
    // Open an existing file without O_CREAT first: in a sticky world-writable
    // folder the kernel may refuse O_CREAT on a file another user owns. A
    // read-only descriptor is enough for flock.
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        // Other users' KorvelDL must be able to open it too, whatever the umask.
        if (fd >= 0)
            ::fchmod(fd, 0666);
    }
    if (fd < 0) {
        qCWarning(lcInstance) << "cannot open" << m_lockPath << std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::HeldElsewhere;
        qCWarning(lcInstance) << "cannot lock" << m_lockPath << std::strerror(error);
        return Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}
