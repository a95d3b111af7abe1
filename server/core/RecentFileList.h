#pragma once

#include <QString>
#include <QStringList>

// The server's recent-file list: four paths, the latest first, kept in its
// settings (QSettings "Orv"/"KorvelServer", group "Recent File List", keys
// File1 to File4). One list per process; until load() has run, add() keeps
// nothing and save() writes nothing, so code that opens or saves a document
// outside the program (tests, tools) leaves the settings alone.
class RecentFileList
{
public:
    static constexpr int Size = 4;

    // Reads the entries at start-up.
    static void load();
    // Writes them at shut-down: the group is removed first, then each
    // non-empty entry is written by its number from 1.
    static void save();
    // The path becomes the first entry (moved there when it is listed).
    static void add(const QString &path);
    static QStringList entries();
    // Forgets the list without writing it (tests).
    static void reset();
};
