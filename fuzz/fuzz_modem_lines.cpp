// Arbitrary bytes from the modem, as its result lines: a pseudo-terminal
// stands for the line, the bytes are put on it, and the modem driver reads
// them while answering a call and while polling for rings.
#include "platform/serial/HayesModem.h"
#include "platform/serial/SerialPort.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Bytes a harness puts on the line at most: well inside a terminal's buffer.
constexpr size_t kMaxBytes = 2048;

struct Line {
    int master = -1;
    SerialPort port;

    Line()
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
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Line line;
    size = std::min(size, kMaxBytes);
    HayesModem modem(line.port);
    modem.setResponseTimeout(0);
    modem.setAnswerTimeout(0);
    modem.setGuardTime(0);

    line.put(data, size);
    modem.answer();
    line.drain();

    modem.lineResetEnd();
    line.put(data, size);
    modem.ringPoll();
    line.drain();

    modem.lineResetEnd();
    return 0;
}
