/*
 * Claims a database for one program alone, or joins others in sharing it. The claim is either an
 * flock on a file beside the database or a PostgreSQL advisory lock tied to a connection. Neither
 * waits: a conflict throws DbError (Locked) at once. Each acquire call first gives up what the
 * object holds, and release(), which the destructor also calls, undoes whichever kind was taken.
 */
#include "SoleUseLock.h"

#include "DbLogging.h"
#include "platform/base/PrivateFile.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// One key for every Korvel database: advisory locks are per database, so a
// constant names "this database's sole-use lock".
constexpr qint64 AdvisoryKey = 0x4B4F5256454CLL;

// mode is the one asked for: an exclusive request fails on any other holder, a shared one only on
// an exclusive holder.
QString inUseText(SoleUseLock::Mode mode)
{
    return mode == SoleUseLock::Mode::Exclusive
        ? QStringLiteral("The database is in use by another program; it cannot be opened for sole use.")
        : QStringLiteral("The database is opened for sole use by another program.");
}

} // namespace

SoleUseLock::~SoleUseLock()
{
    release();
}

QString SoleUseLock::lockFilePath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

void SoleUseLock::acquireFile(const QString &databasePath, Mode mode)
{
    // Two separate opens of one file conflict under flock even within a process, so an old lock
    // kept here could block the new one.
    release();
    // With the database's own mode: a user who may not use the database
    // must not be able to hold its lock either.
    lockDescriptor(PrivateFile::openLockFile(lockFilePath(databasePath), databasePath), databasePath, mode);
}

void SoleUseLock::acquireExistingFile(const QString &databasePath, Mode mode)
{
    release();
    const QByteArray native = QFile::encodeName(lockFilePath(databasePath));
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // No lock file: returns without an error and without holding a lock.
    if (fd < 0 && errno == ENOENT)
        return;
    lockDescriptor(fd, databasePath, mode);
}

// Takes over fd: closed on failure, kept in m_fd on success. A negative fd is reported from errno,
// so callers must come here straight from the open.
void SoleUseLock::lockDescriptor(int fd, const QString &databasePath, Mode mode)
{
    const int openError = errno;
    const QString path = lockFilePath(databasePath);
    if (fd < 0) {
        throw DbError(DbErrorClass::Other,
            QStringLiteral("Cannot open the lock file %1: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(openError))),
            QString::number(openError), path);
    }
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first, as close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw DbError(DbErrorClass::Locked, inUseText(mode), QString::number(error), path);
        throw DbError(DbErrorClass::Other,
            QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
            QString::number(error), path);
    }
    m_fd = fd;
    m_held = true;
    m_mode = mode;
    qCDebug(lcDb) << "sole-use lock" << (mode == Mode::Exclusive ? "exclusive" : "shared") << path;
}

// The lock belongs to the server session, so release() must unlock through the same connection;
// m_database keeps it for that.
void SoleUseLock::acquireAdvisory(const QSqlDatabase &database, Mode mode)
{
    release();
    QSqlQuery query(database);
    const QString sql = mode == Mode::Exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(?)")
                                                : QStringLiteral("SELECT pg_try_advisory_lock_shared(?)");
    query.prepare(sql);
    query.addBindValue(AdvisoryKey);
    if (!query.exec() || !query.next())
        throw DbConnection::classify(Dialect::PostgreSQL, query.lastError(), sql);
    // The query succeeding is not the lock being granted: false means another session holds it.
    if (!query.value(0).toBool())
        throw DbError(DbErrorClass::Locked, inUseText(mode), {}, database.databaseName());
    m_database = database;
    m_held = true;
    m_mode = mode;
}

void SoleUseLock::release()
{
    if (!m_held)
        return;
    // Cleared first, so a repeated call does nothing.
    m_held = false;
    if (m_fd >= 0) {
        ::close(m_fd); // closing the only descriptor drops the flock
        m_fd = -1;
    }
    if (m_database.isValid()) {
        // On a closed connection there is nothing to unlock: PostgreSQL drops session locks when
        // the session ends.
        if (m_database.isOpen()) {
            QSqlQuery query(m_database);
            // Shared and exclusive locks have separate unlock functions, so m_mode must still be
            // that of the acquisition.
            query.prepare(m_mode == Mode::Exclusive ? QStringLiteral("SELECT pg_advisory_unlock(?)")
                                                    : QStringLiteral("SELECT pg_advisory_unlock_shared(?)"));
            query.addBindValue(AdvisoryKey);
            if (!query.exec())
                qCDebug(lcDb) << "advisory unlock failed:" << query.lastError().text();
        }
        m_database = QSqlDatabase();
    }
}
