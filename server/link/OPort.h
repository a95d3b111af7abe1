#pragma once

#include "CallInSteps.h"
#include "CallOutSteps.h"
#include "CallSession.h"
#include "CallState.h"
#include "GroupTransfer.h"
#include "JobCompletion.h"
#include "ModemControl.h"
#include "PanelLine.h"
#include "PanelMessage.h"
#include "PortStatus.h"
#include "StepResult.h"
#include "platform/db/DbConnection.h"
#include "platform/serial/HayesModem.h"
#include "platform/serial/SerialPort.h"
#include "server/core/OKorvelServerTag.h"
#include "server/core/OPortBase.h"

#include <QMutex>
#include <QVariant>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class LinkClock;
class QThread;
class RecordSet;

// One modem port of the server: its serial line and modem, its thread, the
// port lock every panel transaction runs under, and the operations all call
// steps share (transactions with retries, the panel's own frames, checks
// between steps, ending a call, the shared panel steps, the group transfer).
// The port owns and wires one of each collaborator, giving each at
// construction the parts of the port it works on; each step of a call is in
// one of them, and callers reach them through the port's accessors:
//   ModemControl   modem initialisation, dialling and redialling, ring,
//                  answer, hang-up                        modemControl()
//   CallOutSteps   the call-out of an assigned job and its ending  callOut()
//   CallInSteps    the call-in of a ringing line and its ending     callIn()
//                  (both on CallSteps: what they hold, and asking the
//                  panel who it is)
//   JobCompletion  the job row's completion, reset, deletion and
//                  rescheduling, the account's lock rows, the log
//                  rows                                   jobCompletion()
//   PortStatus     the port's status items, set and read by kind   status()
//   CallState      what the call under way learnt of the panel     call()
class OPort : public OPortBase
{
public:
    explicit OPort(const QString &name);
    ~OPort() override;

    // OPortBase
    bool open() override { return Open(); }
    void shutdown() override;

    // The serial port number of a port name: its text from the first decimal
    // digit, less one; -1 when there is no digit or the result is below 0.
    static int portIndexOf(const QString &name);

    // True when the port is open with its line settings (and the modem
    // initialisation has run when due). Starts the port thread once.
    bool Open();

    // The panel frames every call ends or checks with (the transactions
    // themselves are the line's).
    void SendGoodbye();
    StepResult AnswerNak();
    void EndCall(bool flag);
    StepResult CheckBetweenSteps();
    // Status and log text, one ACK, the code to the rescheduling.
    StepResult HandleGoodbye(const PanelMessage &goodbye, const QString &statusText = QString());
    void AbortJob(bool endCall);
    void RetryOrAbort(bool endCall);
    void ReleaseJob();
    void DeleteJob();

    void AssignJob(quint32 accountId);

    // The panel steps the call-out and the call-in share. Steps that take a
    // record set leave it open for the caller on success.
    StepResult SendDownloaderCode();
    StepResult SendCode(const QVariant &code);
    StepResult CheckDealerCode();
    StepResult ReadDealerCode(QByteArray &code);
    StepResult ReadBufferSizes();
    StepResult ReadLimits() { return readLimits(false); }
    StepResult ReadLimits16() { return readLimits(true); }
    StepResult RequestBlockMode(bool set);

    // False, with status and log text, for an account in the Factory
    // Default or Template folder.
    bool CheckFolder(const RecordSet &customer);

    // The group transfer of a call.
    std::unique_ptr<GroupTransfer> CreateTransfer(int panelType, int panelRevision);
    void AttachTransfer(GroupTransfer &transfer, const std::shared_ptr<RecordSet> &job);
    StepResult Upload(GroupTransfer &transfer) { return runTransfer(transfer, GroupTransfer::Upload); }
    StepResult Download(GroupTransfer &transfer) { return runTransfer(transfer, GroupTransfer::Download); }
    StepResult SendCommands(GroupTransfer &transfer)
    {
        return runTransfer(transfer, GroupTransfer::Commands);
    }
    StepResult WaitForTransfer(GroupTransfer &transfer);
    StepResult UpdateDatabase(GroupTransfer &transfer);

    // The collaborators.
    CallOutSteps &callOut() { return m_callOut; }
    CallInSteps &callIn() { return m_callIn; }
    JobCompletion &jobCompletion() { return m_jobCompletion; }
    ModemControl &modemControl() { return m_modemControl; }
    PortStatus &status() { return m_status; }
    // What the steps of the call under way learnt of the panel and the
    // loading defaults.
    CallState &call() { return m_call; }

    // Reads the loading defaults into the call state; throws the database error.
    void loadLoadingDefaults();
    // Waits on the port thread; woken early by wake().
    void waitOnStopEvent(int milliseconds);
    // The downloader access code tried after the account's own codes (a
    // server setting); none by default.
    static QVariant fallbackDownloaderCode();

    bool OpenConnection();
    DbConnection connection() const { return m_connection; }

    bool isThreadRunning() const { return m_threadRunning.load(); }
    bool isDatabaseConnected() const { return m_databaseConnected.load(); }
    bool hasJob() const { return m_jobFlag.load(); }
    void setJob(bool assigned) { m_jobFlag.store(assigned); }
    quint32 accountId() const { return m_accountId.load(); }
    void setAccountId(quint32 id) { m_accountId.store(id); }
    int retryCounter() const { return m_retries; }
    bool isLineOpen() const { return m_serial.isOpen(); }

    CallSession &session() { return *m_session; }
    void setSession(std::unique_ptr<CallSession> session);
    // The clock of every protocol pause; the system clock unless a test sets one.
    void setClock(LinkClock *clock);
    LinkClock &clock() const { return *m_clock; }
    HayesModem &modem() { return m_modem; }
    // The panel protocol on the port's line, and the port lock.
    PanelLine &line() { return *m_line; }
    SerialPort &serial() { return m_serial; }
    // Wakes the port thread early (a job was assigned, or it must stop).
    void wake();

    static constexpr int kRetries = 3;

private:
    void PortThread();
    StepResult readLimits(bool revision16);
    StepResult runTransfer(GroupTransfer &transfer, int direction);
    void stopThread();

    PortStatus m_status;
    SerialPort m_serial;
    HayesModem m_modem;
    LinkClock *m_clock;
    std::unique_ptr<PanelLine> m_line;
    std::unique_ptr<CallSession> m_session;
    CallState m_call;
    JobCompletion m_jobCompletion;
    ModemControl m_modemControl;
    CallInSteps m_callIn;
    CallOutSteps m_callOut;
    QThread *m_thread = nullptr;
    QMutex m_stopLock;
    QWaitCondition m_stopEvent;
    bool m_stopSignalled = false;
    DbConnection m_connection;
    std::atomic<bool> m_databaseConnected { false };
    std::atomic<bool> m_openDone { false };
    std::atomic<bool> m_threadRunning { false };
    std::atomic<bool> m_jobFlag { false };
    std::atomic<quint32> m_accountId { 0 };
    int m_retries = kRetries;
};
