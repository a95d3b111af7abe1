#pragma once

#include "DbError.h"

#include <QFlags>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

enum class Dialect { SQLite, PostgreSQL };

// Where a connection goes, parsed from a connection string of key=value
// pairs separated by ";" (keys without regard to case):
//   Provider=SQLite;Data Source=panels.db
//   Provider=PostgreSQL;Host=/tmp/sock;Port=5432;Database=korvel;User ID=dealer
// A password is never part of it: libpq's PGPASSWORD or ~/.pgpass supply it.
struct ConnectionInfo {
    Dialect dialect = Dialect::SQLite;
    QString databasePath; // SQLite: absolute path of the database file
    QString host; // PostgreSQL: host name or Unix socket folder
    int port = 5432;
    QString database;
    QString user;

    // Parses a connection string; a relative SQLite path is taken from
    // baseFolder. Throws DbError (Other) naming what is wrong.
    static ConnectionInfo parse(const QString &connectionString, const QString &baseFolder);
    QString toConnectionString() const;
    // Which PostgreSQL server and database, as an operator at another
    // computer needs it to tell host, port, database and login apart: 'the
    // PostgreSQL database "korvel" on host db.office, port 5432 as user
    // "korvel"' (the login only when one is named).
    QString serverText() const;
};

// The data-link file: the first line after "[oledb]" that does not begin
// with ";" is the connection string. Throws DbError (Other) when the file is
// missing, unreadable or holds no such line.
QString readUdlConnectionString(const QString &udlPath);
// Writes a data-link file holding one connection string.
void writeUdlFile(const QString &udlPath, const QString &connectionString);

// One database connection, owned by the thread that opened it. Copies share
// the same connection; the last copy closes it.
class DbConnection
{
public:
    enum OpenOption {
        NoOption = 0x0,
        // Sole use of the database (the database manager): the sole-use lock
        // is taken exclusively and without waiting.
        ExclusiveUse = 0x1,
        // Refuse to open an SQLite file that does not exist instead of
        // creating an empty one.
        MustExist = 0x2,
        // Read an SQLite file without changing it or leaving anything beside
        // it: no lock file is made and the journal mode stays as it is. With
        // ExclusiveUse, a lock file that is there is taken, so no program of
        // this system has the file open meanwhile. The file must exist.
        ReadOnly = 0x4,
    };
    Q_DECLARE_FLAGS(OpenOptions, OpenOption)

    // How long a statement waits for a lock held by another connection
    // before it fails with DbErrorClass::Locked.
    static constexpr int LockWaitMilliseconds = 2000;

    DbConnection() = default;

    // Opens a connection; throws DbError. SQLite connections run with
    // foreign keys on, WAL journal and a short busy timeout; PostgreSQL
    // connections with a lock timeout of the same length. Every connection
    // holds the sole-use lock (shared, or exclusive with ExclusiveUse) for
    // its life; failing to get it is DbErrorClass::Locked. A missing SQLite
    // file is created unless MustExist is given.
    static DbConnection open(const ConnectionInfo &info, OpenOptions options = NoOption);
    // Opens the connection named by a data-link file; a relative SQLite
    // path is taken from the file's folder.
    static DbConnection openUdl(const QString &udlPath, OpenOptions options = MustExist);

    // Open from open() until close(). A session that the server ended or
    // that can no longer reach it (DbErrorClass::Disconnected) does not close
    // the connection: its next use opens a new session with the same
    // settings and sole-use lock. Nothing is run again behind the caller's
    // back; the statement that found the session lost fails, and so does
    // its transaction until the caller rolls it back.
    bool isOpen() const;
    void close();
    Dialect dialect() const;
    ConnectionInfo info() const;
    QSqlDatabase database() const;

    // Runs one statement with bound parameters; throws DbError with its class.
    // The result is read forward (next()) and stays readable while the
    // connection runs other statements. Only the thread that opened the
    // connection may use it.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // One transaction at a time (no nesting); use these rather than the
    // QSqlDatabase's own, so that record sets know a transaction is open.
    // SQLite takes the write lock at begin: a begin that cannot get it within
    // the lock wait fails as Locked.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Maps a driver error to a DbError with its class. A statement run
    // through database() reports its failure here, so that a session found
    // lost is opened again on the connection's next use.
    DbError classify(const class QSqlError &error, const QString &source = {}) const;
    static DbError classify(Dialect dialect, const class QSqlError &error, const QString &source = {});

    // A value as it is bound: date-times as local wall-clock time, so that
    // SQLite's ISO-8601 texts compare in order whatever zone they came in.
    static QVariant bindable(const QVariant &value);

    // Identifiers are always double-quoted (many column names are reserved
    // words or begin with a digit).
    static QString quoteIdentifier(const QString &identifier);

private:
    friend struct TableInfo;
    // The table descriptions read through this connection; nullptr when the
    // connection is not open. Emptied by every statement that may change
    // the schema (CREATE, ALTER, DROP) and by a rollback.
    struct TableInfoCache *tableInfoCache() const;

    struct Impl;
    std::shared_ptr<Impl> d;
};

// The transaction of a scope: rolled back unless committed.
Q_DECLARE_OPERATORS_FOR_FLAGS(DbConnection::OpenOptions)

class DbTransaction
{
public:
    explicit DbTransaction(DbConnection &connection);
    ~DbTransaction();
    void commit();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

private:
    DbConnection &m_connection;
    bool m_done = false;
};
