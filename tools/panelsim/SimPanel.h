#pragma once

#include "PanelMemory.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

// The panel side of the protocol: assembles the host's frames byte by byte
// and answers them (identification, access codes, block mode, buffer sizes,
// block reads and writes of the memory, end of session), with the fault
// knobs applied to frames that want an answer. Not thread-safe: the
// simulator calls it under its own lock.
class SimPanel
{
public:
    struct Identity {
        uint8_t panelType = 13;
        uint8_t panelRevision = 5;
        uint8_t siteLoadRequest = 0;
        QByteArray accountNumber = "00001234";
    };

    struct Faults {
        int busyReplies = 0; // answer the next n requests with busy
        int nakReplies = 0; // answer the next n requests with a NAK
        int nakRepeatMs = -1; // after a NAK reply, send another NAK this much later (-1 never)
        int badCrcReplies = 0; // spoil the CRC of the next n replies
        int silentReplies = 0; // do not answer the next n requests (-1 never answer)
        int goodbyeAfter = -1; // answer the request after n answered ones with a Goodbye
        uint8_t goodbyeCode = 0;
        int dropAfterFrames = -1; // the line drops once n frames have come in
    };

    static constexpr int kFrameGapMs = 500;

    SimPanel();

    Identity identity;
    Faults faults;
    QList<QByteArray> acceptedCodes = { "12345" };
    int accessResult = -1; // a fixed access-code answer byte, or -1 to check the code
    bool grantBlockMode = true;
    uint16_t bufferSizeA = 256;
    uint16_t bufferSizeB = 256;
    PanelMemory memory;

    // Feeds one byte of the host; returns what the panel sends back.
    QByteArray receive(uint8_t byte, qint64 nowMs);
    // What the panel sends when its timers run out (a repeated NAK).
    QByteArray poll(qint64 nowMs);
    qint64 nextDeadline() const { return m_nakRepeatAt; }
    QByteArray goodbye(uint8_t code) const;

    bool lineDropped() const { return m_dropped; }
    void resetLine();

    QList<QByteArray> frames() const { return m_frames; }
    int frameCount(uint8_t kind) const;
    int badFrames() const { return m_badFrames; }
    int blockMode() const { return m_blockMode; }
    QList<int> commands() const { return m_commands; }
    bool sessionEnded() const { return m_sessionEnded; }

private:
    QByteArray answer(const QByteArray &frame);
    QByteArray answerBlock(const QByteArray &frame);
    QByteArray applyFaults(const QByteArray &frame, QByteArray reply, qint64 nowMs);
    static QByteArray shortFrame(uint8_t kind, const QByteArray &payload = {});
    static QByteArray panelBlock(uint8_t status, const QByteArray &body);
    bool frameDone() const;

    QByteArray m_in;
    qint64 m_lastByteAt = 0;
    QList<QByteArray> m_frames;
    int m_badFrames = 0;
    int m_answered = 0;
    int m_blockMode = 0;
    QList<int> m_commands;
    bool m_sessionEnded = false;
    bool m_dropped = false;
    qint64 m_nakRepeatAt = -1;
};
