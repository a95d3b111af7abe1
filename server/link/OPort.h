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
#include <functional>
#include <memory>

class LinkClock;
class QThread;
class RecordSet;

// One modem port of the server: its serial line and modem, its thread, the
// port lock every panel transaction runs under, and the operations all call
// steps share (transactions with retries, the panel's own frames, checks
// between steps, ending a call, the shared panel steps, the group transfer).
// The port owns and wires one of each collaborator; each step of a call is
// in one of them:
//   ModemControl   modem initialisation, dialling and redialling, ring,
//                  answer, hang-up
//   CallOutSteps   the call-out of an assigned job and its ending
//   CallInSteps    the call-in of a ringing line and its ending
//   JobCompletion  the job row's completion, reset, deletion and
//                  rescheduling, the account's lock rows, the log rows
//   PortStatus     the port's status items, set and read by kind
// The calls of the old names on the port forward to them.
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

    // Transactions (under the port lock).
    PanelLine::TransactResult Transact(PanelMessage &request);
    PanelLine::NakWait WaitForNak(int milliseconds);
    PanelMessage &ReadUnsolicited(PanelMessage &message);
    void SendNoWait();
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

    // The call-out session of an assigned job, kept by the port's CallOutSteps.
    void CallOut() { m_callOut.CallOut(); }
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
    static QString PanelTypeName(int type);
    static QString RevisionName(int type, int revision);

    // False, with status and log text, for an account in the Factory
    // Default or Template folder.
    bool CheckFolder(const RecordSet &customer);

    // The call-in session, kept by the port's CallInSteps; run on every
    // cycle while the modem is ready.
    void CallIn() { m_callIn.CallIn(); }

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

    // The account's job, lock and log rows, kept by the port's JobCompletion.
    JobCompletion &jobCompletion() { return m_jobCompletion; }
    StepResult ReadJob(std::shared_ptr<RecordSet> &job) { return m_jobCompletion.ReadJob(job); }
    void CompleteJob(const std::shared_ptr<RecordSet> &job, GroupTransfer &transfer)
    {
        m_jobCompletion.CompleteJob(job, transfer);
    }
    void releaseAccount() { m_jobCompletion.releaseAccount(); }
    void setCompletionHook(std::function<void()> hook) { m_jobCompletion.setCompletionHook(std::move(hook)); }
    void deleteJobRow() { m_jobCompletion.deleteJobRow(); }
    void rescheduleJob(uint8_t goodbyeCode) { m_jobCompletion.rescheduleJob(goodbyeCode); }

    // What the steps learnt of the panel and the loading defaults.
    int panelType() const { return m_call.panelType; }
    int panelRevision() const { return m_call.panelRevision; }
    int siteLoadRequest() const { return m_call.siteLoadRequest; }
    int bufferSizeA() const { return m_call.bufferSizeA; }
    const PanelLimits &limits() const { return m_call.limits; }
    QueuedSqlList &queuedSql() { return m_call.queuedSql; }
    CallState &call() { return m_call; }
    // Reads the loading defaults into the call state; throws the database error.
    void loadLoadingDefaults();
    // The Status item and a log row with the same text.
    void statusAndLog(const QString &text);
    // Waits on the port thread; woken early by wake().
    void waitOnStopEvent(int milliseconds);
    // The downloader access code tried after the account's own codes (a
    // server setting); none by default.
    static QVariant fallbackDownloaderCode();

    // Line and modem control, kept by the port's ModemControl.
    ModemControl &modemControl() { return m_modemControl; }
    bool InitModem() { return m_modemControl.InitModem(); }
    DialResult DialNumber(const QString &number) { return m_modemControl.DialNumber(number); }
    DialResult Dial(const RecordSet &account) { return m_modemControl.Dial(account); }
    DialResult Dial(const QString &number1, const QString &number2)
    {
        return m_modemControl.Dial(number1, number2);
    }
    bool PollRing() { return m_modemControl.PollRing(); }
    bool Answer() { return m_modemControl.Answer(); }
    void HangUp() { m_modemControl.HangUp(); }

    // Status items, kept by the port's PortStatus.
    PortStatus &status() { return m_status; }
    void SetTag(OKorvelServerTag::Kind kind, const QVariant &value) { m_status.SetTag(kind, value); }
    QVariant ReadTag(OKorvelServerTag::Kind kind) const { return m_status.ReadTag(kind); }
    bool CheckAbortJob() { return m_status.CheckAbortJob(); }
    bool CheckHangUpRedial() const { return m_status.CheckHangUpRedial(); }
    void ResetTags() { m_status.ResetTags(); }
    bool OpenConnection();
    DbConnection connection() const { return m_connection; }

    // A log row for the port's account.
    void Log(const QString &text) { m_jobCompletion.Log(text); }

    bool isThreadRunning() const { return m_threadRunning.load(); }
    bool isModemReady() const { return m_modemControl.isModemReady(); }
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
    ModemControl m_modemControl;
    JobCompletion m_jobCompletion;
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

    CallState m_call;
};
