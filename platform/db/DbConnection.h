#pragma once

#include "DbError.h"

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
struct ConnectionInfo
{
    Dialect dialect = Dialect::SQLite;
    QString databasePath; // SQLite: absolute path of the database file
    QString host;         // PostgreSQL: host name or Unix socket folder
    int port = 5432;
    QString database;
    QString user;

    // Parses a connection string; a relative SQLite path is taken from
    // baseFolder. Throws DbError (Other) naming what is wrong.
    static ConnectionInfo parse(const QString &connectionString, const QString &baseFolder);
    QString toConnectionString() const;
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
    DbConnection() = default;

    // Opens a connection; throws DbError. SQLite connections run with
    // foreign keys on, WAL journal and a short busy timeout.
    static DbConnection open(const ConnectionInfo &info);
    // Opens the connection named by a data-link file; a relative SQLite
    // path is taken from the file's folder.
    static DbConnection openUdl(const QString &udlPath);

    bool isOpen() const;
    void close();
    Dialect dialect() const;
    ConnectionInfo info() const;
    QSqlDatabase database() const;

    // Runs one statement with bound parameters; throws DbError with its class.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Maps a driver error to a DbError with its class.
    DbError classify(const class QSqlError &error, const QString &source = {}) const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

// The transaction of a scope: rolled back unless committed.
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
