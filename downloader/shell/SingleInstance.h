#pragma once

#include <QString>

// Tells whether another KorvelDL of this installation already runs on this
// computer, without touching the database: an exclusive flock on a file in
// the program folder, named after the computer, with the mode of the
// installation's own files (the model file: panels.udl), so that no user
// outside the installation can hold it. The kernel drops the lock when the
// process ends, however it ends, so a crash leaves nothing stale behind.
class SingleInstance
{
public:
    // The lock file every KorvelDL of this computer takes.
    static QString defaultLockPath();

    explicit SingleInstance(QString lockPath = defaultLockPath(), QString modelPath = {});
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
    QString m_modelPath;
    int m_fd = -1;
};
