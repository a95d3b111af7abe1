/*
 * Holds the recent-file list in memory between load() and save(), with listLock guarding the
 * entries and the loaded flag. load() has to come first, because add() and save() return early
 * while the flag is false. Settings are read and written outside the lock.
 */
#include "RecentFileList.h"

#include "platform/base/PrivateSettings.h"

#include <QFileInfo>
#include <QMutex>
#include <QSettings>

namespace
{

QMutex listLock;
bool loaded = false;
QStringList theEntries;

const QString Section = QStringLiteral("Recent File List");

QString key(int number)
{
    return QStringLiteral("File%1").arg(number);
}

QSettings settings()
{
    return QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
}

} // namespace

void RecentFileList::load()
{
    QSettings s = settings();
    s.beginGroup(Section);
    QStringList entries;
    for (int n = 1; n <= Size; ++n) {
        const QString path = s.value(key(n)).toString();
        if (!path.isEmpty())
            entries << path;
    }
    QMutexLocker locker(&listLock);
    theEntries = entries;
    loaded = true;
}

void RecentFileList::save()
{
    QStringList entries;
    {
        QMutexLocker locker(&listLock);
        if (!loaded)
            return;
        // Writing from a copy lets add() and entries() go on while the settings are stored.
        entries = theEntries;
    }
    QSettings s = settings();
    PrivateSettings::prepare(s);
    // Removed before beginGroup(), since inside the group the name would mean a subgroup. Old
    // entries beyond the new count go too.
    s.remove(Section);
    s.beginGroup(Section);
    int number = 1;
    for (const QString &path : std::as_const(entries)) {
        if (!path.isEmpty())
            s.setValue(key(number++), path);
    }
    s.endGroup();
    s.sync();
}

void RecentFileList::add(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker locker(&listLock);
    if (!loaded)
        return;
    // Removing first prevents duplicates: adding C to A, B, C, D gives C, A, B, D, while adding E
    // drops D.
    theEntries.removeAll(absolute);
    theEntries.prepend(absolute);
    while (theEntries.size() > Size)
        theEntries.removeLast();
}

QStringList RecentFileList::entries()
{
    QMutexLocker locker(&listLock);
    return theEntries;
}

void RecentFileList::reset()
{
    QMutexLocker locker(&listLock);
    theEntries.clear();
    loaded = false;
}
