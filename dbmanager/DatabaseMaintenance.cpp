#include "DatabaseMaintenance.h"

#include "common/KorvelError.h"
#include "platform/db/SoleUseLock.h"
#include "schema/TableCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMaintenance, "korvel.dbmanager")

namespace
{

KorvelError systemError(int error, const QString &what)
{
    return KorvelError::fromCode(
        quint32(error), what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

KorvelError databaseError(const DbError &error)
{
    return KorvelError::from(error);
}

// The canonical form of a path whose file may not exist yet: its folder's
// canonical path and its own name.
QString canonicalPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {
    };
    struct stat second {
    };
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void syncPath(const QString &path, int flags, const QString &what)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw systemError(error, what);
    }
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw systemError(error, what);
}

// The hidden name of a backup being written: "." + target name +
// ".kestrum-" + six characters, beside the target. Only a file linked into
// place a moment before it replaces the target, or one written where the
// file system has no unnamed files, ever has such a name.
const QString PendingInfix = QStringLiteral(".kestrum-");

QString pendingName(const QString &target)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int n = 0; n < 6; ++n)
        suffix += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + PendingInfix + suffix);
}

// Links the unnamed file open at fd to path, which must not exist.
bool linkUnnamed(int fd, const QByteArray &path)
{
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc only a privileged process may link by descriptor.
    if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
        return ::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0;
    return false;
}

// A new, empty file beside the target that becomes the target only once it
// holds a whole copy: it is synced to disk and put in the target's place,
// so an earlier file of the target's name is replaced by a complete copy or
// not at all. Where the file system allows, the file has no name until then,
// so that a killed Kestrum leaves nothing behind; elsewhere it is named
// after the target and removed again unless it was committed. It is locked
// for its life, so that removeLeftoverCopies() never takes the file of a
// running backup for a leftover.
class PendingCopy
{
public:
    explicit PendingCopy(const QString &target)
        : m_target(QFileInfo(target).absoluteFilePath())
    {
        const QString folder = QFileInfo(m_target).absolutePath();
        DatabaseMaintenance::removeLeftoverCopies(folder);
        m_fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            // EOPNOTSUPP: a file system without unnamed files; EISDIR: a
            // kernel that does not know them.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                const int error = errno;
                throw systemError(error, QStringLiteral("Cannot create a file in %1").arg(folder));
            }
            for (int attempt = 0; m_fd < 0; ++attempt) {
                const QString name = pendingName(m_target);
                m_fd = ::open(
                    QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (m_fd >= 0)
                    m_path = name;
                else if (errno != EEXIST || attempt == 100) {
                    const int error = errno;
                    throw systemError(error, QStringLiteral("Cannot create a file in %1").arg(folder));
                }
            }
        }
        ::flock(m_fd, LOCK_EX | LOCK_NB);
    }

    ~PendingCopy()
    {
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }

    // The file, open for reading and writing at its start.
    int fd() const { return m_fd; }

    void commit()
    {
        int result;
        do {
            result = ::fsync(m_fd);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            throw systemError(error, QStringLiteral("Cannot write %1 to disk").arg(m_target));
        }
        const QByteArray target = QFile::encodeName(m_target);
        if (m_path.isEmpty() && !linkUnnamed(m_fd, target)) {
            if (errno != EEXIST) {
                const int error = errno;
                throw systemError(error, QStringLiteral("Cannot create %1").arg(m_target));
            }
            // An earlier file of the target's name is replaced at once by a
            // rename, which needs a name to rename from.
            for (int attempt = 0; m_path.isEmpty(); ++attempt) {
                const QString name = pendingName(m_target);
                if (linkUnnamed(m_fd, QFile::encodeName(name)))
                    m_path = name;
                else if (errno != EEXIST || attempt == 100) {
                    const int error = errno;
                    throw systemError(error, QStringLiteral("Cannot create a file beside %1").arg(m_target));
                }
            }
        }
        if (!m_path.isEmpty()) {
            if (::rename(QFile::encodeName(m_path).constData(), target.constData()) != 0) {
                const int error = errno;
                throw systemError(error, QStringLiteral("Cannot replace %1").arg(m_target));
            }
            m_path.clear();
        }
        // The new name itself is on disk only once the folder is.
        syncPath(QFileInfo(m_target).absolutePath(), O_RDONLY | O_DIRECTORY,
            QStringLiteral("Cannot write the folder of %1 to disk").arg(m_target));
    }

    PendingCopy(const PendingCopy &) = delete;
    PendingCopy &operator=(const PendingCopy &) = delete;

private:
    QString m_target;
    QString m_path; // empty while the file has no name
    int m_fd = -1;
};

// Copies the bytes of the file at from into the empty file open at out
// (written as to in messages), in the kernel where the file systems allow it.
void copyFileBytes(const QString &from, int out, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int error = errno;
        throw systemError(error, QStringLiteral("Cannot read %1").arg(from));
    }
    const auto closeIn = qScopeGuard([in] { ::close(in); });
    bool inKernel = true;
    QByteArray buffer;
    for (;;) {
        ssize_t copied = -1;
        if (inKernel) {
            copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                inKernel = false;
                buffer.resize(1 << 20);
                continue;
            }
        } else {
            copied = ::read(in, buffer.data(), size_t(buffer.size()));
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                const ssize_t part = ::write(out, buffer.constData() + written, size_t(copied - written));
                if (part < 0 && errno != EINTR) {
                    const int error = errno;
                    throw systemError(error, QStringLiteral("Cannot write %1").arg(to));
                }
                written += qMax<ssize_t>(part, 0);
            }
        }
        if (copied == 0)
            return;
        if (copied < 0 && errno != EINTR) {
            const int error = errno;
            throw systemError(error, QStringLiteral("Cannot copy %1 to %2").arg(from, to));
        }
    }
}

// Copies the database file as the connection sees it into the empty file
// open at out (written as target in messages). The journal is first written into the database file and
// emptied, and a read transaction is held during the copy: while it lasts
// no checkpoint changes the database file, so the copy is one consistent
// state, and with the journal empty that state is the whole database.
void copyCheckpointedDatabase(DbConnection &connection, int out, const QString &target)
{
    try {
        {
            QSqlQuery checkpoint = connection.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            if (checkpoint.next() && checkpoint.value(0).toInt() != 0)
                throw KorvelError::fromCode(KorvelError::DatabaseFailure,
                    QStringLiteral("The journal of the database could not be written into it: the "
                                   "database is in use."));
        }
        DbTransaction reading(connection);
        connection.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Only a program that ignored the sole-use lock could have written
        // to the journal since; the file alone would then not be the whole.
        const QString databasePath = connection.info().databasePath;
        if (QFileInfo(databasePath + QStringLiteral("-wal")).size() > 0)
            throw KorvelError::fromCode(
                KorvelError::DatabaseFailure, QStringLiteral("The database is in use by another program."));
        copyFileBytes(databasePath, out, target);
        reading.commit();
    } catch (const DbError &error) {
        throw databaseError(error);
    }
}

} // namespace

bool DatabaseMaintenance::isDatabaseFile(const QString &databasePath, const QString &target)
{
    if (target.isEmpty())
        return false;
    const QString chosen = canonicalPath(target);
    const QString database = canonicalPath(databasePath);
    // Replacing one of the files SQLite keeps beside the database would lose
    // what it holds just as surely as replacing the database.
    const QStringList files
        = { database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
              database + QStringLiteral("-journal"), SoleUseLock::lockFilePath(database) };
    for (const QString &file : files) {
        if (chosen == file || sameFile(target, file))
            return true;
    }
    return false;
}

void DatabaseMaintenance::backup(DbConnection &connection, const QString &target)
{
    if (connection.dialect() == Dialect::SQLite)
        backupSqlite(connection, target);
    else
        backupPostgres(connection, target);
}

void DatabaseMaintenance::backupSqlite(DbConnection &connection, const QString &target)
{
    PendingCopy copy(target);
    copyCheckpointedDatabase(connection, copy.fd(), target);
    copy.commit();
    qCInfo(lcMaintenance) << "backed up" << connection.info().databasePath << "to" << target;
}

QString DatabaseMaintenance::pgDumpProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    return found.isEmpty() ? QStringLiteral("pg_dump") : found;
}

void DatabaseMaintenance::backupPostgres(DbConnection &connection, const QString &target)
{
    const ConnectionInfo info = connection.info();
    PendingCopy copy(target);
    QStringList arguments = { QStringLiteral("--format=custom"),
        // Never ask for a password: there is no terminal to ask on.
        QStringLiteral("--no-password") };
    if (!info.host.isEmpty())
        arguments << QStringLiteral("--host=") + info.host;
    arguments << QStringLiteral("--port=") + QString::number(info.port);
    if (!info.user.isEmpty())
        arguments << QStringLiteral("--username=") + info.user;
    arguments << QStringLiteral("--dbname=") + info.database;

    QProcess dump;
    dump.setProgram(pgDumpProgram());
    dump.setArguments(arguments);
    dump.setStandardInputFile(QProcess::nullDevice());
    dump.setStandardOutputFile(QProcess::nullDevice());
    const int out = copy.fd();
    const pid_t kestrum = ::getpid();
    dump.setChildProcessModifier([out, kestrum] {
        // pg_dump ends with Kestrum, also when Kestrum is killed: nobody
        // would wait for its dump any more.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != kestrum)
            ::_exit(127);
        // The dump goes into the backup's own file, which has no name yet.
        ::dup2(out, STDOUT_FILENO);
    });
    dump.start();
    if (!dump.waitForStarted(-1))
        throw KorvelError::fromCode(KorvelError::DatabaseFailure,
            QStringLiteral("Cannot run %1: %2").arg(dump.program(), dump.errorString()));
    dump.waitForFinished(-1);
    const QString message = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
    if (dump.exitStatus() != QProcess::NormalExit)
        throw KorvelError::fromCode(KorvelError::DatabaseFailure,
            QStringLiteral("pg_dump ended abnormally. %1").arg(message).trimmed());
    if (dump.exitCode() != 0)
        throw KorvelError::fromCode(
            quint32(dump.exitCode()), message.isEmpty() ? QStringLiteral("pg_dump failed.") : message);
    copy.commit();
    qCInfo(lcMaintenance) << "dumped" << info.database << "to" << target;
}

int DatabaseMaintenance::removeLeftoverCopies(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names
        = dir.entryList({ QStringLiteral(".*") + PendingInfix + QStringLiteral("??????") },
            QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {
        };
        // Only this user's own files, and none that a running backup holds.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    if (removed > 0)
        qCInfo(lcMaintenance) << "removed" << removed << "unfinished backup copies from" << folder;
    return removed;
}

void DatabaseMaintenance::compact(DbConnection &connection)
{
    try {
        if (connection.dialect() == Dialect::PostgreSQL) {
            // VACUUM cannot run inside a transaction; the connection runs
            // each statement on its own. Only the system's own tables: a
            // VACUUM FULL of the whole database would also lock the
            // cluster's shared catalogs, which every other database needs.
            connection.exec(QStringLiteral("VACUUM (FULL, ANALYZE) ")
                + TableCatalog::quotedList(TableCatalog::tableNames()));
            return;
        }
        // Everything the journal holds goes into the database file first,
        // so VACUUM starts from the whole database; afterwards the rebuilt
        // pages go into the file and the journal is emptied again.
        connection.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        connection.exec(QStringLiteral("VACUUM"));
        connection.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DbError &error) {
        throw databaseError(error);
    }
    const QStringList findings = integrityCheck(connection);
    if (!findings.isEmpty())
        throw KorvelError::fromCode(KorvelError::DatabaseFailure, findings.join(QLatin1Char('\n')));
}

QStringList DatabaseMaintenance::integrityCheck(DbConnection &connection)
{
    if (connection.dialect() != Dialect::SQLite)
        return {};
    QStringList findings;
    try {
        QSqlQuery query
            = connection.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(MaxIntegrityFindings));
        while (query.next())
            findings << query.value(0).toString();
    } catch (const DbError &error) {
        throw databaseError(error);
    }
    if (findings == QStringList { QStringLiteral("ok") })
        return {};
    return findings;
}

void DatabaseMaintenance::removeLocks(DbConnection &connection)
{
    try {
        connection.exec(QStringLiteral("DELETE FROM \"tblCustomerLock\""));
    } catch (const DbError &error) {
        throw databaseError(error);
    }
}
