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
#include <QSqlDriver>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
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

// The open connection's own SQLite handle: Qt's driver and this program use
// the same system library, so the handle is valid here.
sqlite3 *nativeHandle(DbConnection &connection)
{
    const QSqlDriver *driver = connection.database().driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw KorvelError::fromCode(
            KorvelError::DatabaseFailure, QStringLiteral("The database has no SQLite handle."));
    sqlite3 *native = *static_cast<sqlite3 *const *>(handle.constData());
    if (!native)
        throw KorvelError::fromCode(
            KorvelError::DatabaseFailure, QStringLiteral("The database is not open."));
    return native;
}

KorvelError sqliteError(sqlite3 *db, int code, const QString &what)
{
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return KorvelError::fromCode(KorvelError::DatabaseFailure, what + QStringLiteral(": ") + text);
}

// Copies the database's pages as the connection sees them into the empty
// file at path, with SQLite's online backup: the pages are copied as they
// are, so no index is rebuilt, and what the journal holds but the database
// file does not yet is read through the journal like any other read.
void copySqlitePages(DbConnection &connection, const QString &path)
{
    sqlite3 *source = nativeHandle(connection);
    sqlite3 *copy = nullptr;
    int result = sqlite3_open_v2(
        QFile::encodeName(path).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const auto closeCopy = qScopeGuard([&copy] { sqlite3_close_v2(copy); });
    if (result != SQLITE_OK)
        throw sqliteError(copy, result, QStringLiteral("Cannot open %1").arg(path));
    // The copy is a new file that is thrown away unless it is whole, and the
    // caller syncs it to disk: a rollback journal and syncs of its own
    // would only slow it down.
    result = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        throw sqliteError(copy, result, QStringLiteral("Cannot prepare %1").arg(path));
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup)
        throw sqliteError(copy, sqlite3_errcode(copy), QStringLiteral("Cannot copy the database"));
    // All pages in one step: the connection is this program's alone, so
    // nothing changes the database part-way through.
    const int stepped = sqlite3_backup_step(backup, -1);
    result = sqlite3_backup_finish(backup);
    // A failed step leaves its error on the copy's connection.
    if (stepped != SQLITE_DONE || result != SQLITE_OK)
        throw sqliteError(copy, result, QStringLiteral("Cannot copy the database"));
    result = sqlite3_close_v2(copy);
    copy = nullptr;
    if (result != SQLITE_OK)
        throw sqliteError(nullptr, result, QStringLiteral("Cannot close %1").arg(path));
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
    copySqlitePages(connection, copy.path());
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
