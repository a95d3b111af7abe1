#pragma once

#include "CallInSteps.h"
#include "CallOutSteps.h"
#include "CallSession.h"
#include "CallState.h"
#include "JobCompletion.h"
#include "ModemControl.h"
#include "PanelLine.h"
#include "PanelSteps.h"
#include "PortContext.h"
#include "PortStatus.h"
#include "TransferDriver.h"
#include "platform/serial/HayesModem.h"
#include "platform/serial/SerialPort.h"
#include "server/core/OPortBase.h"

#include <atomic>
#include <memory>

class LinkClock;
class QThread;

// One modem port of the server: its serial line and modem, and the thread
// that opens the line, serves the calls and hands jobs back. The port owns
// and wires one of each collaborator, giving each at construction the parts
// of the port it works on; each step of a call is in one of them:
//   PortContext     what they all share: name, settings, busy and job flags,
//                   account, database connection, stop state, call session
//   ModemControl    modem initialisation, dialling and redialling, ring,
//                   answer, hang-up
//   PanelSteps      the panel steps both calls share and the frames every
//                   call ends or checks with
//   TransferDriver  the group transfer of a call
//   CallOutSteps    the call-out of an assigned job and its ending
//   CallInSteps     the call-in of a ringing line and its ending
//                   (both on CallSteps: what they hold, and asking the
//                   panel who it is)
//   JobCompletion   the job control (release, delete, abort, retry), the
//                   job row's completion, reset and rescheduling, the
//                   account's lock rows, the log rows
//   PortStatus      the port's status items, set and read by kind
//   CallState       what the call under way learnt of the panel
class OPort : public OPortBase
{
public:
    explicit OPort(const QString &name);
    ~OPort() override;

    // OPortBase: true when the port is open with its line settings (and the
    // modem initialisation has run when due). Starts the port thread once.
    bool open() override;
    void shutdown() override;

    // The serial port number of a port name: its text from the first decimal
    // digit, less one; -1 when there is no digit or the result is below 0.
    static int portIndexOf(const QString &name);

    // Hands the account's job to the port (the scheduler has set its busy
    // flag) and wakes its thread.
    void assignJob(quint32 accountId);
    // The job engine's session; none puts the plain one back.
    void setSession(std::unique_ptr<CallSession> session);
    // The clock of every protocol pause; the system clock unless a test sets one.
    void setClock(LinkClock *clock);
    LinkClock &clock() const { return *m_clock; }
    bool isLineOpen() const { return m_serial.isOpen(); }

    // The collaborators.
    PortContext &context() { return m_context; }
    PanelLine &line() { return *m_line; }
    HayesModem &modem() { return m_modem; }
    ModemControl &modemControl() { return m_modemControl; }
    PortStatus &status() { return m_status; }
    CallState &call() { return m_call; }
    JobCompletion &jobCompletion() { return m_jobCompletion; }
    PanelSteps &panelSteps() { return m_panelSteps; }
    TransferDriver &transfer() { return m_transfer; }
    CallOutSteps &callOut() { return m_callOut; }
    CallInSteps &callIn() { return m_callIn; }

private:
    void PortThread();
    void stopThread();

    PortContext m_context;
    PortStatus m_status;
    SerialPort m_serial;
    HayesModem m_modem;
    LinkClock *m_clock;
    std::unique_ptr<PanelLine> m_line;
    CallState m_call;
    // Each is given the ones it calls; the job control, the panel steps and
    // the transfer call each other, so some are handed over before they are
    // made and used only once the port runs.
    ModemControl m_modemControl;
    JobCompletion m_jobCompletion;
    PanelSteps m_panelSteps;
    TransferDriver m_transfer;
    CallInSteps m_callIn;
    CallOutSteps m_callOut;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_openDone { false };
};
