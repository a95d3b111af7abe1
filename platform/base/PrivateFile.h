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
// reason in error, when the file neither exists nor can be created.
bool createIfMissing(const QString &path, QString *error = nullptr);

// For a QSaveFile just opened: when its target did not exist, the file it
// writes gets Mode before any byte is in it.
bool restrictNew(QSaveFile &file, bool targetExisted);
} // namespace PrivateFile
