#pragma once

#include "SimPanel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A Hayes modem with a Korvel panel behind it, on a pseudo-terminal. start()
// opens the terminal and runs the simulator on a thread of its own; the host
// (the server under test, or a person) opens devicePath(). Every setter and
// reader may be called from any thread.
class PanelSimulator
{
public:
    enum class DialAnswer { Connect, Busy, NoDialTone, Silence };

    PanelSimulator();
    ~PanelSimulator();
    PanelSimulator(const PanelSimulator &) = delete;
    PanelSimulator &operator=(const PanelSimulator &) = delete;

    bool start();
    void stop();
    QString devicePath() const { return m_path; }
    QString errorString() const { return m_error; }

    // Modem.
    void setDialAnswer(DialAnswer answer);
    void setModemResponding(bool responding);
    // Silence the host keeps before "+++" for it to count as the escape.
    void setEscapeGuard(int milliseconds);
    // Sends "RING" now and every interval until answered, at most times rings.
    void startRinging(int times, int intervalMs = 2000);
    // Line speed in bits per second the simulator throttles the line to, both
    // ways: its own bytes leave no faster, and the host's are taken no faster
    // (0: no limit).
    void setLineSpeed(int bitsPerSecond);
    bool isOnline() const;
    QStringList modemCommands() const;
    QStringList dialledNumbers() const;

    // Panel.
    void setIdentity(const SimPanel::Identity &identity);
    void setAcceptedCodes(const QList<QByteArray> &codes);
    void setAccessResult(int resultByte);
    void setBlockModeGranted(bool granted);
    void setBufferSizes(uint16_t a, uint16_t b);
    void setFaults(const SimPanel::Faults &faults);
    SimPanel::Faults faults() const;
    void setElement(const PanelMemory::Key &key, const QByteArray &value);
    std::optional<QByteArray> element(const PanelMemory::Key &key) const;
    // Sends a Goodbye with the code at once, as the panel ending the session.
    void sendGoodbye(uint8_t code, int afterMs = 0);
    // Sends bytes as they are, for frames no panel would send.
    void sendRaw(const QByteArray &bytes);

    // What went over the line during the last connection, for measuring a
    // call: bytes each way after "CONNECT", when the connection began and
    // ended (steady clock, ms; -1 not yet), and the pauses the panel waited
    // from the end of its own output to the host's next byte.
    struct LineStats {
        qint64 bytesFromHost = 0;
        qint64 bytesToHost = 0;
        qint64 connectedAtMs = -1;
        qint64 hungUpAtMs = -1;
        QList<qint64> hostPausesUs;
    };
    LineStats lineStats() const;
    void resetLineStats();
    // The whole programming the panel holds now, and all of it replaced.
    PanelMemory memory() const;
    void setMemory(const PanelMemory &memory);

    QList<QByteArray> frames() const;
    int frameCount(uint8_t kind) const;
    int badFrames() const;
    QList<int> commands() const;
    bool sessionEnded() const;

private:
    void run();
    void fromHost(uint8_t byte, qint64 now);
    void commandByte(uint8_t byte, qint64 now);
    void command(const QByteArray &line);
    void send(const QByteArray &bytes);
    void sendResult(const char *text);
    qint64 now() const;
    qint64 nowUs() const;
    void paceByte();
    void lineOpened();
    void lineClosed();
    template<typename T> T locked(const std::function<T(const SimPanel &)> &read) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return read(m_panel);
    }

    enum class Mode { Command, Dialing, Online, OnlineCommand };

    mutable std::mutex m_mutex;
    SimPanel m_panel;
    std::thread m_thread;
    std::atomic<bool> m_running { false };
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = { -1, -1 };
    QString m_path;
    QString m_error;

    Mode m_mode = Mode::Command;
    DialAnswer m_dialAnswer = DialAnswer::Connect;
    bool m_responding = true;
    bool m_echo = true;
    int m_guard = 200;
    int m_lineSpeed = 0;
    QByteArray m_line;
    int m_plusCount = 0;
    qint64 m_lastByteAt = 0;
    int m_ringsLeft = 0;
    int m_ringInterval = 2000;
    qint64 m_nextRingAt = -1;
    QByteArray m_later;
    qint64 m_laterAt = -1;
    QStringList m_commands;
    QStringList m_dialled;
    LineStats m_stats;
    qint64 m_lineFreeAtUs = 0;
    qint64 m_lastSentAtUs = -1;
};
