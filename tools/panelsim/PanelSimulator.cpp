/*
 * Joins a modem command parser and a panel model to one pseudo-terminal. A thread in run() fires
 * whatever is due, then reads the host's bytes and passes them one by one to fromHost(), where
 * m_mode decides between the command parser and the panel; answers leave through send(). m_mutex
 * guards the modem and panel state shared with the public setters and readers. It is not
 * recursive, so the private functions, which run with it held, must not call a public one that
 * locks.
 */
#include "PanelSimulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PanelSimulator::PanelSimulator() = default;

// The thread uses this object, so it has to be joined before the members go away.
PanelSimulator::~PanelSimulator()
{
    stop();
}

// A steady clock, so that setting the system time cannot upset the guard time, rings or delays.
qint64 PanelSimulator::now() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 PanelSimulator::nowUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Holds the caller until the line has carried one more byte at the line
// speed. The bytes of a burst keep to one running schedule, so that a sleep
// that overshoots is made up by the next bytes instead of slowing the line
// below its speed; a line that has been idle starts a new schedule.
void PanelSimulator::paceByte()
{
    // Called with m_mutex held, also while sleeping, so setters wait meanwhile. Both directions
    // share the one schedule.
    const int speed = m_lineSpeed;
    if (speed <= 0)
        return;
    // Ten bit times a byte: 19200 bits per second gives 520 µs. The line counts as idle once it is
    // more than four byte times, here 2080 µs, behind.
    const qint64 byteUs = 10'000'000 / speed;
    const qint64 t = nowUs();
    if (t > m_lineFreeAtUs + 4 * byteUs)
        m_lineFreeAtUs = t;
    m_lineFreeAtUs += byteUs;
    if (m_lineFreeAtUs > t)
        std::this_thread::sleep_for(std::chrono::microseconds(m_lineFreeAtUs - t));
}

// The figures describe the last connection: they start when it opens.
void PanelSimulator::lineOpened()
{
    m_stats = {};
    m_stats.connectedAtMs = now();
    m_lastSentAtUs = -1;
}

// Has to run before m_mode changes, since the mode tells whether there was a connection to end.
void PanelSimulator::lineClosed()
{
    if (m_mode == Mode::Online || m_mode == Mode::OnlineCommand)
        m_stats.hungUpAtMs = now();
    m_lastSentAtUs = -1;
}

// Does nothing when already running. On failure errorString() has the reason and no thread is
// started.
bool PanelSimulator::start()
{
    if (m_running)
        return true;
    // Non-blocking, so a full terminal shows up in send() as EAGAIN instead of blocking inside
    // write().
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_error = QStringLiteral("Cannot open a pseudo-terminal: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_path = QString::fromLocal8Bit(::ptsname(m_master));
    // Our own hold on the terminal keeps it alive while hosts open and close it.
    m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error
            = QStringLiteral("Cannot open %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Without raw mode the terminal would echo the simulator's output back to it as if the host
    // had typed it, and would translate CR and LF.
    termios tio {};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    // Set before the thread starts, because run() leaves its loop as soon as it sees false.
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

// Must be called without m_mutex held: the thread may need the lock once more before it can be
// joined.
void PanelSimulator::stop()
{
    if (m_running) {
        m_running = false;
        // The byte wakes poll() at once instead of after its timeout.
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    // Also cleans up after a start() that failed halfway. Setting -1 makes a second call harmless.
    for (int *fd : { &m_master, &m_slave, &m_wake[0], &m_wake[1] }) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PanelSimulator::run()
{
    uint8_t buffer[512];
    while (m_running) {
        // Bounds how late a ring, a delayed goodbye or the panel's own output can be noticed on a
        // quiet line, in ms.
        int timeout = 50;
        {
            // Released before the wait below, so that other threads can get in while the line is
            // quiet.
            std::lock_guard<std::mutex> lock(m_mutex);
            const qint64 t = now();
            const QByteArray due = m_panel.poll(t);
            // Output that falls due outside data mode is dropped, not kept for later.
            if (!due.isEmpty() && m_mode == Mode::Online)
                send(due);
            if (m_laterAt >= 0 && t >= m_laterAt) {
                send(m_later);
                m_laterAt = -1;
            }
            if (m_nextRingAt >= 0 && t >= m_nextRingAt && m_mode == Mode::Command) {
                sendResult("RING");
                // With 2 rings, the first leaves 1 and sets the next time; the second leaves 0 and
                // ends the ringing with -1.
                m_nextRingAt = --m_ringsLeft > 0 ? t + m_ringInterval : -1;
            }
        }
        pollfd fds[2] = { { m_master, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(fds, 2, timeout) <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (ssize_t i = 0; i < n; ++i) {
            // Checked for each byte, since a byte in the middle of the buffer can switch the mode.
            if (m_mode == Mode::Online)
                paceByte();
            fromHost(buffer[i], now());
        }
    }
}

// Needs m_mutex held, as it may be called from run() or from a public function's thread.
void PanelSimulator::send(const QByteArray &bytes)
{
    const bool paced = m_lineSpeed > 0;
    const bool online = m_mode == Mode::Online;
    int done = 0;
    while (done < bytes.size()) {
        if (paced)
            paceByte();
        // With pacing each byte goes out by itself; otherwise write() is offered all that is left.
        const int chunk = paced ? 1 : int(bytes.size() - done);
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(chunk));
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return;
            // The host has not read enough yet: waits up to 100 ms for room, then tries the same
            // bytes again.
            pollfd p { m_master, POLLOUT, 0 };
            ::poll(&p, 1, 100);
            continue;
        }
        done += int(n);
    }
    // Modem results sent outside data mode do not count as line traffic.
    if (online) {
        m_stats.bytesToHost += bytes.size();
        m_lastSentAtUs = nowUs();
    }
}

void PanelSimulator::sendResult(const char *text)
{
    send(QByteArray("\r\n") + text + "\r\n");
}

void PanelSimulator::fromHost(uint8_t byte, qint64 t)
{
    // Measured from the previous byte in whichever mode it came, so the end of a command line
    // counts too.
    const qint64 silence = t - m_lastByteAt;
    m_lastByteAt = t;
    if (m_mode == Mode::Online) {
        ++m_stats.bytesFromHost;
        if (m_lastSentAtUs >= 0) {
            m_stats.hostPausesUs << nowUs() - m_lastSentAtUs;
            // Only the first byte after an output ends a pause; the rest of the host's burst adds
            // none.
            m_lastSentAtUs = -1;
        }
    }
    if (m_mode != Mode::Online) {
        commandByte(byte, t);
        return;
    }
    // "+++" after a guard time of silence leaves data mode.
    if (byte == '+' && (m_plusCount > 0 || silence >= m_guard)) {
        if (++m_plusCount == 3) {
            m_plusCount = 0;
            // Changed before the result is sent, which keeps "OK" out of the connection's byte
            // counts.
            m_mode = Mode::OnlineCommand;
            sendResult("OK");
        }
        return;
    }
    m_plusCount = 0;
    if (m_panel.lineDropped())
        return;
    const QByteArray reply = m_panel.receive(byte, t);
    // The frame that made the panel drop the line gets no reply, only the modem's result.
    if (m_panel.lineDropped()) {
        lineClosed();
        m_mode = Mode::Command;
        sendResult("NO CARRIER");
        return;
    }
    if (!reply.isEmpty())
        send(reply);
}

void PanelSimulator::commandByte(uint8_t byte, qint64)
{
    // Lets a host end its lines with CR LF as well as CR alone.
    if (byte == '\n')
        return;
    // Echoed before the line is carried out, so "ATE0" itself is still echoed, its CR included.
    if (m_echo && m_responding)
        send(QByteArray(1, char(byte)));
    if (byte != '\r') {
        // Characters beyond 256 are discarded, yet the line is still carried out at its CR.
        if (m_line.size() < 256)
            m_line.append(char(byte));
        return;
    }
    // Lower-case commands work too, and the log holds the upper-case form. A blank line gets no
    // result.
    const QByteArray line = m_line.trimmed().toUpper();
    m_line.clear();
    if (!line.isEmpty())
        command(line);
}

void PanelSimulator::command(const QByteArray &line)
{
    // Logged before the check below, so a silent modem still shows what the host tried.
    m_commands << QString::fromLatin1(line);
    if (!m_responding)
        return;
    if (!line.startsWith("AT")) {
        sendResult("ERROR");
        return;
    }
    if (m_mode == Mode::Dialing) {
        // Any command ends a dial that has had no answer.
        m_mode = Mode::Command;
    }
    // Matched by prefix, so "ATDT9,555" records "T9,555".
    if (line.startsWith("ATD")) {
        m_dialled << QString::fromLatin1(line.mid(3));
        switch (m_dialAnswer) {
        case DialAnswer::Connect:
            m_panel.resetLine();
            // The mode changes before the result goes out, so a host that has read "CONNECT" finds
            // isOnline() true.
            m_mode = Mode::Online;
            sendResult("CONNECT 19200");
            // Comes after the result on purpose: it clears the figures, and "CONNECT" is not
            // counted as panel output.
            lineOpened();
            return;
        case DialAnswer::Busy:
            sendResult("BUSY");
            return;
        case DialAnswer::NoDialTone:
            sendResult("NO DIALTONE");
            return;
        case DialAnswer::Silence:
            m_mode = Mode::Dialing;
            return;
        }
    }
    // Stops the rings still to come. It connects even when nothing is ringing.
    if (line.startsWith("ATA")) {
        m_ringsLeft = 0;
        m_nextRingAt = -1;
        m_panel.resetLine();
        m_mode = Mode::Online;
        sendResult("CONNECT 19200");
        lineOpened();
        return;
    }
    if (line.startsWith("ATH")) {
        // Before the mode changes, or the hang-up time would not be recorded.
        lineClosed();
        m_mode = Mode::Command;
    } else if (line.startsWith("ATO") && m_mode == Mode::OnlineCommand) {
        // Returns to the same connection: neither the panel's line state nor the figures are
        // reset.
        m_mode = Mode::Online;
        sendResult("CONNECT 19200");
        return;
    } else if (line.startsWith("ATE")) {
        m_echo = !line.startsWith("ATE0");
    }
    // Reached by ATH, ATE and any other AT command, such as "AT&F", which is acknowledged without
    // effect.
    sendResult("OK");
}

void PanelSimulator::setDialAnswer(DialAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dialAnswer = answer;
}

void PanelSimulator::setModemResponding(bool responding)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responding = responding;
}

// With 0, any '+' in data mode can begin the escape.
void PanelSimulator::setEscapeGuard(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_guard = milliseconds;
}

// The first ring is due at once and sent by run(). With times 0 or less, ringing still pending is
// cancelled.
void PanelSimulator::startRinging(int times, int intervalMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ringsLeft = times;
    m_ringInterval = intervalMs;
    m_nextRingAt = times > 0 ? now() : -1;
}

void PanelSimulator::setLineSpeed(int bitsPerSecond)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lineSpeed = bitsPerSecond;
}

bool PanelSimulator::isOnline() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // False after "+++" too, although the connection can still be resumed with ATO.
    return m_mode == Mode::Online && !m_panel.lineDropped();
}

QStringList PanelSimulator::modemCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

QStringList PanelSimulator::dialledNumbers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dialled;
}

void PanelSimulator::setIdentity(const SimPanel::Identity &identity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.identity = identity;
}

void PanelSimulator::setAcceptedCodes(const QList<QByteArray> &codes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.acceptedCodes = codes;
}

void PanelSimulator::setAccessResult(int resultByte)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.accessResult = resultByte;
}

void PanelSimulator::setBlockModeGranted(bool granted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.grantBlockMode = granted;
}

void PanelSimulator::setBufferSizes(uint16_t a, uint16_t b)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.bufferSizeA = a;
    m_panel.bufferSizeB = b;
}

// Replaces the whole set, so a field left at its default clears that fault.
void PanelSimulator::setFaults(const SimPanel::Faults &faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.faults = faults;
}

SimPanel::Faults PanelSimulator::faults() const
{
    return locked<SimPanel::Faults>([](const SimPanel &p) { return p.faults; });
}

void PanelSimulator::setElement(const PanelMemory::Key &key, const QByteArray &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.memory.setValue(key, value);
}

std::optional<QByteArray> PanelSimulator::element(const PanelMemory::Key &key) const
{
    return locked<std::optional<QByteArray>>([&](const SimPanel &p) { return p.memory.value(key); });
}

// Without a delay the frame is sent on the caller's thread. With one it is built now and sent by
// run(); there is one slot, so a second delayed goodbye replaces a first still waiting.
void PanelSimulator::sendGoodbye(uint8_t code, int afterMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (afterMs <= 0) {
        send(m_panel.goodbye(code));
        return;
    }
    m_later = m_panel.goodbye(code);
    m_laterAt = now() + afterMs;
}

void PanelSimulator::sendRaw(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    send(bytes);
}

PanelSimulator::LineStats PanelSimulator::lineStats() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stats;
}

// Clears the connection time as well, so after a reset in mid-call connectedAtMs stays -1 until
// the next connection.
void PanelSimulator::resetLineStats()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stats = {};
}

// A copy taken under the lock; changes to it reach the panel only through setMemory().
PanelMemory PanelSimulator::memory() const
{
    return locked<PanelMemory>([](const SimPanel &p) { return p.memory; });
}

void PanelSimulator::setMemory(const PanelMemory &memory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panel.memory = memory;
}

QList<QByteArray> PanelSimulator::frames() const
{
    return locked<QList<QByteArray>>([](const SimPanel &p) { return p.frames(); });
}

int PanelSimulator::frameCount(uint8_t kind) const
{
    return locked<int>([kind](const SimPanel &p) { return p.frameCount(kind); });
}

int PanelSimulator::badFrames() const
{
    return locked<int>([](const SimPanel &p) { return p.badFrames(); });
}

QList<int> PanelSimulator::commands() const
{
    return locked<QList<int>>([](const SimPanel &p) { return p.commands(); });
}

bool PanelSimulator::sessionEnded() const
{
    return locked<bool>([](const SimPanel &p) { return p.sessionEnded(); });
}
