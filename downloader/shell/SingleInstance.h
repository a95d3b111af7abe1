#pragma once

#include <QString>

// Tells whether another KorvelDL already runs on this computer, without
// touching the database: an exclusive flock on a file in the computer-wide
// temporary folder, named after the computer. The kernel drops the lock when
// the process ends, however it ends, so a crash leaves nothing stale behind.
class SingleInstance
{
public:
    // The lock file every KorvelDL of this computer takes.
    static QString defaultLockPath();

    explicit SingleInstance(QString lockPath = defaultLockPath());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    enum class Result {
        Acquired, // this is the only instance; the lock is kept until the object ends
        HeldElsewhere, // another instance holds the lock
        Unavailable, // the lock file cannot be opened: the rule cannot be checked
    };

    Result tryLock();
    bool isLocked() const { return m_fd >= 0; }
    QString lockPath() const { return m_lockPath; }

private:
    QString m_lockPath;
    int m_fd = -1;
};
