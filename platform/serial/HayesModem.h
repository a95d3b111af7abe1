#pragma once

#include "SerialPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

// A Hayes-command modem on a serial port: initialisation, dialling with
// progress codes, ring detection, answering and hanging up. Everything is
// in-band ("RING", "CONNECT", "BUSY", the "+++" escape, "ATH"), so it works on
// a pseudo-terminal as on a real line; DTR is dropped as well where it exists.
class HayesModem
{
public:
    // Progress of a dial started by dial().
    enum DialProgress {
        Connected = 0,
        NoConnectionYet = -1,
        NotResponding = -2,
        NoDialTone = -3,
        Busy = -4,
        DialFailed = -5,
    };

    static constexpr int kDefaultResponseTimeout = 3000;
    static constexpr int kDefaultAnswerTimeout = 60000;
    static constexpr int kDefaultGuardTime = 1000;

    explicit HayesModem(SerialPort &port);

    // The modem initialisation command; "AT" alone when none is stored.
    void setInitString(const QByteArray &command) { m_init = command; }
    QByteArray initString() const { return m_init; }
    // The modem block exists while the port is open.
    bool hasPortInfo() const { return m_port.isOpen(); }
    int modemSetting() const { return m_setting; }
    void setModemSetting(int value) { m_setting = value; }

    void setResponseTimeout(int milliseconds) { m_responseTimeout = milliseconds; }
    void setAnswerTimeout(int milliseconds) { m_answerTimeout = milliseconds; }
    // Silence kept before and after the "+++" escape.
    void setGuardTime(int milliseconds) { m_guardTime = milliseconds; }

    // Sends the init command; true when the modem answered "OK".
    bool sendInit();
    void lineResetBegin();
    void lineResetEnd();
    // Line options applied after an initialisation; true while the port is open.
    bool applyPortOption(int option);

    // Starts a dial; a negative result means it was not started.
    int dial(const QByteArray &dialText);
    DialProgress dialProgress();
    void hangUp();
    // True when the modem reported an incoming call since the last poll.
    bool ringPoll();
    // Answers a ringing call; true once connected.
    bool answer();
    bool isOnline() const { return m_online; }

private:
    QStringList readLines(int milliseconds, const QStringList &finals);
    bool readLine(QString *line);
    bool command(
        const QByteArray &text, int milliseconds, const QStringList &finals, QString *answer = nullptr);

    SerialPort &m_port;
    QByteArray m_init;
    QByteArray m_line;
    int m_setting = 0;
    int m_responseTimeout = kDefaultResponseTimeout;
    int m_answerTimeout = kDefaultAnswerTimeout;
    int m_guardTime = kDefaultGuardTime;
    bool m_online = false;
    bool m_dialing = false;
    bool m_notResponding = false;
};
