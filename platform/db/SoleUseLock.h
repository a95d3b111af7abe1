#pragma once

#include "DbConnection.h"

#include <QString>

// The sole-use lock of a database. Every program holds it shared for the life
// of its connection; the database manager takes it exclusively, so it gets
// it only while no other program has the database open, and nobody opens the
// database while the manager holds it. Neither side waits: a lock that is not
// free at once is a DbError of class Locked.
//
// SQLite: a flock on "<database>.lock" beside the database file (the lock
// ends with the process, so a crashed program leaves nothing behind).
// PostgreSQL: a session advisory lock, which ends with the session.
class SoleUseLock
{
public:
    enum class Mode { Shared, Exclusive };

    SoleUseLock() = default;
    ~SoleUseLock();
    SoleUseLock(const SoleUseLock &) = delete;
    SoleUseLock &operator=(const SoleUseLock &) = delete;

    // The lock file of an SQLite database file.
    static QString lockFilePath(const QString &databasePath);

    // Takes the lock on the lock file beside an SQLite database file.
    void acquireFile(const QString &databasePath, Mode mode);
    // Takes the lock only when the lock file is there, without making one:
    // a reader that leaves nothing behind. No lock file means no program of
    // this system has the database open; the lock is then not held.
    void acquireExistingFile(const QString &databasePath, Mode mode);
    // Takes the advisory lock in the session of a PostgreSQL connection.
    void acquireAdvisory(const QSqlDatabase &database, Mode mode);
    void release();

    bool isHeld() const { return m_held; }
    Mode mode() const { return m_mode; }

private:
    // Locks an open lock file (fd < 0: its open failed with errno) or throws.
    void lockDescriptor(int fd, const QString &databasePath, Mode mode);

    int m_fd = -1;
    QSqlDatabase m_database;
    bool m_held = false;
    Mode m_mode = Mode::Shared;
};
