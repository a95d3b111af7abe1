/*
 * Works out the program folder anew on each call; a KORVEL_HOME that is set but empty counts as
 * not set.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString programFolder()
{
    const QByteArray home = qgetenv("KORVEL_HOME");
    if (!home.isEmpty())
        return QDir(QString::fromLocal8Bit(home)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString &fileName)
{
    return QDir(programFolder()).filePath(fileName);
}
