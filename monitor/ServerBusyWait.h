#pragma once

#include <QString>

// The program-wide wait for a busy server around one command: keeps the
// wait and message in force, sets the command's own, and puts the kept ones
// back when the scope ends. The notice that the busy handler showed for the
// command is closed then too.
class ServerBusyWait
{
public:
    // How long a port command waits before the operator is told.
    static constexpr int CommandWait = 20000;

    ServerBusyWait(int milliseconds, const QString &message);
    ~ServerBusyWait();

    // Kolvat's busy handler: a small notice with the message, on top of the
    // program's windows, until the command ends.
    static void showNotice(const QString &message);
    static void closeNotice();
    // The notice's text while it is shown, else empty.
    static QString noticeText();

    ServerBusyWait(const ServerBusyWait &) = delete;
    ServerBusyWait &operator=(const ServerBusyWait &) = delete;

private:
    int m_previousWait;
    QString m_previousMessage;
};
