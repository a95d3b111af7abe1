#pragma once

#include <QString>

// One record-set collection's cache folder: temp/account-XXXXXX in the
// program folder, 0700, for files that hold an account's whole programming,
// access codes included.
//
// The folder is live while its owner file (".owner" inside it) is locked
// with flock, which the creating process holds for the folder's life and
// the kernel lets go of when that process ends, however it ends. So any
// process of the program can tell a folder in use from one that a killed
// process left behind, and removeLeftovers() empties temp/ of the latter
// only. A lock on temp/.cache.lock keeps a sweep from seeing a folder
// between its creation and the locking of its owner file.
class AccountCacheFolder
{
public:
    // Creates the folder (and temp/, 0700, when missing). Throws
    // std::runtime_error when it cannot.
    AccountCacheFolder();
    // Removes the folder with everything in it.
    ~AccountCacheFolder();

    QString path() const { return m_path; }
    // False once something outside this object removed the folder.
    bool exists() const;
    // Deletes the files in the folder (the owner file stays). Throws
    // std::runtime_error when one cannot be deleted.
    void clear() const;

    // Removes every cache folder in temp/ that no running process holds:
    // what earlier runs of the program left there. Returns how many.
    static int removeLeftovers();

    AccountCacheFolder(const AccountCacheFolder &) = delete;
    AccountCacheFolder &operator=(const AccountCacheFolder &) = delete;

private:
    QString m_path;
    int m_ownerFd = -1;
};
