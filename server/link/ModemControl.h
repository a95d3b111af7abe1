#pragma once

#include "StepResult.h"

#include <QString>
#include <atomic>

class HayesModem;
class JobCompletion;
class PortContext;
class PanelLine;
class PortStatus;
class RecordSet;

// The line and modem control of a port: modem initialisation, dialling the
// account's numbers with the client's hang-up-and-redial, ring polling,
// answering and hanging up. It keeps whether the modem is ready; it works on
// the port's line (its lock, serial port and clock), modem, status items and
// log rows, and asks the port's context whether its thread runs and the
// job control to hand a job back.
class ModemControl
{
public:
    ModemControl(
        PortContext &context, PanelLine &line, HayesModem &modem, PortStatus &status, JobCompletion &jobs);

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
    PortContext &m_context;
    PanelLine &m_line;
    HayesModem &m_modem;
    PortStatus &m_status;
    JobCompletion &m_jobs;
    std::atomic<bool> m_modemReady { false };
    bool m_firstFailureLog = true;
};
