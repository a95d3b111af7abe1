#include "AccountCacheFolder.h"

#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCacheFolder, "korvel.datasource.cache")

namespace
{

const QString OwnerFileName = QStringLiteral(".owner");
const QString SweepLockName = QStringLiteral(".cache.lock");
const QString FolderPrefix = QStringLiteral("account-");

std::runtime_error systemError(const QString &what, int error)
{
    return std::runtime_error(
        (what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

QString tempFolder()
{
    return programFile(QStringLiteral("temp"));
}

// Held while a folder is created and its owner file locked, and while a
// sweep decides which folders are left over.
class SweepLock
{
public:
    explicit SweepLock(const QString &temp)
    {
        const QString path = QDir(temp).filePath(SweepLockName);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            throw systemError(QStringLiteral("Cannot open %1").arg(path), errno);
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(m_fd);
                throw systemError(QStringLiteral("Cannot lock %1").arg(path), error);
            }
        }
    }
    ~SweepLock() { ::close(m_fd); }

    SweepLock(const SweepLock &) = delete;
    SweepLock &operator=(const SweepLock &) = delete;

private:
    int m_fd = -1;
};

// Whether no running process holds the folder. A folder without an owner
// file was left before its owner file was made, or by an earlier version.
bool isLeftOver(const QString &folder)
{
    const QString owner = QDir(folder).filePath(OwnerFileName);
    const int fd = ::open(QFile::encodeName(owner).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

AccountCacheFolder::AccountCacheFolder()
{
    const QString temp = tempFolder();
    // 0700 whatever the umask: the folders inside hold access codes. An
    // existing temp/ keeps its mode; each cache folder is 0700 anyway.
    if (::mkdir(QFile::encodeName(temp).constData(), 0700) != 0 && errno != EEXIST)
        throw systemError(QStringLiteral("Cannot create %1").arg(temp), errno);
    SweepLock lock(temp);
    QByteArray pattern = QFile::encodeName(QDir(temp).filePath(FolderPrefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data())) // always 0700
        throw systemError(QStringLiteral("Cannot create a folder in %1").arg(temp), errno);
    m_path = QFile::decodeName(pattern);
    const QString owner = QDir(m_path).filePath(OwnerFileName);
    m_ownerFd = ::open(QFile::encodeName(owner).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_ownerFd < 0 || ::flock(m_ownerFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        QDir(m_path).removeRecursively();
        if (m_ownerFd >= 0)
            ::close(m_ownerFd);
        throw systemError(QStringLiteral("Cannot hold %1").arg(m_path), error);
    }
}

AccountCacheFolder::~AccountCacheFolder()
{
    // Removed while still held, so no sweep takes it for a leftover half way.
    if (!QDir(m_path).removeRecursively())
        qCWarning(lcCacheFolder) << "cannot remove" << m_path;
    ::close(m_ownerFd);
}

bool AccountCacheFolder::exists() const
{
    return QFileInfo(m_path).isDir();
}

void AccountCacheFolder::clear() const
{
    QDir folder(m_path);
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        if (file != OwnerFileName && !folder.remove(file))
            throw std::runtime_error("cannot empty the cache folder");
    }
}

int AccountCacheFolder::removeLeftovers()
{
    const QString temp = tempFolder();
    if (!QFileInfo(temp).isDir())
        return 0;
    int removed = 0;
    try {
        SweepLock lock(temp);
        const QDir folder(temp);
        const QStringList names = folder.entryList({ FolderPrefix + QLatin1Char('*') },
            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString &name : names) {
            const QString path = folder.filePath(name);
            if (!isLeftOver(path))
                continue;
            if (QDir(path).removeRecursively())
                ++removed;
            else
                qCWarning(lcCacheFolder) << "cannot remove the left-over cache folder" << path;
        }
    } catch (const std::exception &error) {
        // Leftovers stay for the next attempt; the caller's work goes on.
        qCWarning(lcCacheFolder) << "cannot look for left-over cache folders:" << error.what();
    }
    if (removed > 0)
        qCInfo(lcCacheFolder) << "removed" << removed << "left-over cache folders from" << temp;
    return removed;
}
