#pragma once

#include <QFileDevice>
#include <QString>

class QSaveFile;

// The database, panels.udl and the server's document hold the panels' codes,
// so the programs create them readable by their own user only. A file that
// already exists keeps its mode: an office may have shared it with a group.
namespace PrivateFile
{
inline constexpr QFileDevice::Permissions Mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates an empty file with Mode when nothing is at path. False, with the
// reason in error, when the file neither exists nor can be created; a
// symbolic link to nothing is not followed.
bool createIfMissing(const QString &path, QString *error = nullptr);

// Opens a lock file read-write for flock, creating it when missing, so that
// only the installation's users can open it: another user holding a lock
// file would lock the programs out. The mode follows the model file (the
// database or the data-link file): read-write for the user, and for the
// model's group when the model lets its group write (0600 or 0660, never
// more, whatever the umask). A lock file this user owns with another mode is
// brought to it. A symbolic link is never followed. -1, with errno set, when
// the file cannot be opened.
int openLockFile(const QString &path, const QString &modelPath);

// For a QSaveFile just opened: when its target did not exist, the file it
// writes gets Mode before any byte is in it.
bool restrictNew(QSaveFile &file, bool targetExisted);
} // namespace PrivateFile
