// A pseudo-terminal standing for a modem's line: the driver under test holds
// the terminal's side, a harness plays the modem on the master.
#pragma once

#include "platform/serial/SerialPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Bytes a harness puts on the line at most: well inside a terminal's buffer.
constexpr size_t kMaxModemBytes = 2048;

struct FuzzModemLine {
    int master = -1;
    SerialPort port;

    FuzzModemLine()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            std::abort();
        if (!port.openDevice(QString::fromLocal8Bit(::ptsname(master))))
            std::abort();
    }

    // Everything the driver wrote (its commands) is taken off the line.
    void drain()
    {
        char buffer[512];
        while (::read(master, buffer, sizeof buffer) > 0) { }
    }

    // Puts the bytes on the line and waits until the driver's side can read
    // them all, so that a run does not depend on the terminal's timing.
    void put(const uint8_t *data, size_t size)
    {
        port.discardInput();
        size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(master, data + written, size - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
        QElapsedTimer timer;
        timer.start();
        while (port.bytesWaiting() < int(written) && timer.elapsed() < 1000)
            port.waitForReadyRead(10);
    }

    // The modem's side of one command: waits (at most the given time) for
    // the driver to send `command` and answers it. Earlier commands still on
    // the line (a slave's writes reach the master a little later, so a drain
    // may miss them) are passed over. False when the command did not come.
    bool answerCommand(const QByteArray &command, const QByteArray &answer, int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        QByteArray text;
        for (;;) {
            char byte = 0;
            while (::read(master, &byte, 1) == 1) {
                if (byte != '\r') {
                    text.append(byte);
                    continue;
                }
                if (text == command)
                    return ::write(master, answer.constData(), size_t(answer.size())) == answer.size();
                text.clear();
            }
            const qint64 left = milliseconds - timer.elapsed();
            if (left <= 0)
                return false;
            pollfd p { master, POLLIN, 0 };
            ::poll(&p, 1, int(left));
        }
    }
};
