#pragma once

#include <QString>

class QSettings;

// The programs' settings files can hold a code (the server's fallback
// downloader code, KorvelDL's default password), so a settings file the
// programs create is readable by its owner only, whatever the umask.
namespace PrivateSettings
{
// Call before the first write through settings: when its file does not exist
// yet, creates it empty with mode 0600 (and a missing folder for it with
// 0700). QSettings replaces the file through a new one that takes the
// permissions of the file it replaces, so the mode holds for every later
// write. A file that already exists keeps its mode: an office may have shared
// it with a group. False, with the reason in error, when the file can be
// neither found nor created.
bool prepare(const QSettings &settings, QString *error = nullptr);
} // namespace PrivateSettings
