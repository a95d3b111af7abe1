#pragma once

#include "StepResult.h"

#include <QString>
#include <atomic>

class OPort;
class RecordSet;

// The line and modem control of a port: modem initialisation, dialling the
// account's numbers with the client's hang-up-and-redial, ring polling,
// answering and hanging up. It keeps whether the modem is ready; the port's
// serial line, modem and clock stay the port's.
class ModemControl
{
public:
    explicit ModemControl(OPort &port);

    // True when the modem is ready.
    bool InitModem();
    DialResult DialNumber(const QString &number);
    DialResult Dial(const RecordSet &account);
    // Passes over both numbers until one connects; an empty number is passed over.
    DialResult Dial(const QString &number1, const QString &number2);
    bool PollRing();
    bool Answer();
    void HangUp();

    bool isModemReady() const { return m_modemReady.load(); }

private:
    OPort &m_port;
    std::atomic<bool> m_modemReady { false };
    bool m_firstFailureLog = true;
};
