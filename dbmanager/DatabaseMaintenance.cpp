#include "DatabaseMaintenance.h"

#include "common/KorvelError.h"
#include "platform/db/SoleUseLock.h"
#include "schema/TableCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// A new, empty file beside the target that becomes the target only once it
// holds a whole copy: it is synced to disk and renamed over the target, so
// an earlier file of the target's name is replaced by a complete copy or
// not at all. Removed again unless it was committed.
class PendingCopy
{
public:
    explicit PendingCopy(const QString &target)
        : m_target(QFileInfo(target).absoluteFilePath())
    {
        const QFileInfo info(m_target);
        QByteArray pattern = QFile::encodeName(
            info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            throw systemError(error, QStringLiteral("Cannot create a file in %1").arg(info.absolutePath()));
        }
        ::close(fd);
        m_path = QFile::decodeName(pattern);
    }

    ~PendingCopy()
    {
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
    }

    QString path() const { return m_path; }

    void commit()
    {
        syncPath(m_path, O_RDONLY, QStringLiteral("Cannot write %1 to disk").arg(m_path));
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0) {
            const int error = errno;
            throw systemError(error, QStringLiteral("Cannot replace %1").arg(m_target));
        }
        m_path.clear();
        // The rename itself is on disk only once the folder is.
        syncPath(QFileInfo(m_target).absolutePath(), O_RDONLY | O_DIRECTORY,
            QStringLiteral("Cannot write the folder of %1 to disk").arg(m_target));
    }

    PendingCopy(const PendingCopy &) = delete;
    PendingCopy &operator=(const PendingCopy &) = delete;

private:
    QString m_target;
    QString m_path;
};

// Copies the bytes of the file at from into the empty file at to, in the
// kernel where the file systems allow it.
void copyFileBytes(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int error = errno;
        throw systemError(error, QStringLiteral("Cannot read %1").arg(from));
    }
    const auto closeIn = qScopeGuard([in] { ::close(in); });
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        throw systemError(error, QStringLiteral("Cannot write %1").arg(to));
    }
    const auto closeOut = qScopeGuard([out] { ::close(out); });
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
// at path. The journal is first written into the database file and
// emptied, and a read transaction is held during the copy: while it lasts
// no checkpoint changes the database file, so the copy is one consistent
// state, and with the journal empty that state is the whole database.
void copyCheckpointedDatabase(DbConnection &connection, const QString &path)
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
        copyFileBytes(databasePath, path);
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
    copyCheckpointedDatabase(connection, copy.path());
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
    QStringList arguments = { QStringLiteral("--format=custom"), QStringLiteral("--file=") + copy.path(),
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
