#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A command-line program run to its end: its exit code (-1 when it crashed
// or did not end within the wait) and what it printed.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;

    static ProgramRun of(const QString &program, const QStringList &arguments, int waitMs = 60000)
    {
        QProcess process;
        process.start(program, arguments);
        ProgramRun result;
        if (!process.waitForFinished(waitMs))
            return result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
};
