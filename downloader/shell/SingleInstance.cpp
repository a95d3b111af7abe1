#include "SingleInstance.h"

#include "platform/base/PrivateFile.h"
#include "platform/base/ProgramFolder.h"

#include <QLoggingCategory>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcInstance, "korvel.shell.instance")

QString SingleInstance::defaultLockPath()
{
    // In the program folder, where only the installation's users may create
    // files; named after the computer, so that programs of several computers
    // sharing one program folder do not lock each other out.
    QString host = QSysInfo::machineHostName();
    host.replace(QLatin1Char('/'), QLatin1Char('_'));
    return programFile(QStringLiteral("KorvelDL-%1.lock").arg(host));
}

SingleInstance::SingleInstance(QString lockPath, QString modelPath)
    : m_lockPath(std::move(lockPath))
    , m_modelPath(std::move(modelPath))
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
    // Read-write and with the installation's own mode: a lock file that any
    // user could open would let any user keep KorvelDL from starting.
    const int fd = PrivateFile::openLockFile(m_lockPath, m_modelPath);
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
