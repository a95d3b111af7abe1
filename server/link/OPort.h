#pragma once

#include "CallSession.h"
#include "PanelLine.h"
#include "PanelMessage.h"
#include "platform/db/DbConnection.h"
#include "platform/serial/HayesModem.h"
#include "platform/serial/SerialPort.h"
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
// between steps, ending a call, modem initialisation and dialling, and the
// port's status items).
//
// Step results: 1 go on, 2 a failure after which the job may be tried again,
// 3 and 4 abort the job, 5 the panel said goodbye, 0 the port is stopping.
class OPort : public OPortBase
{
public:
    explicit OPort(const QString &name);
    ~OPort() override;

    // OPortBase
    bool open() override { return Open() == 1; }
    void shutdown() override;

    // The serial port number of a port name: its text from the first decimal
    // digit, less one; -1 when there is no digit or the result is below 0.
    static int portIndexOf(const QString &name);

    // 1 when the port is open with its line settings (and the modem
    // initialisation has run when due), else 0. Starts the port thread once.
    int Open();

    // Transactions (under the port lock).
    PanelMessage &Transact(PanelMessage &request);
    int WaitForNak(int milliseconds);
    PanelMessage &ReadUnsolicited(PanelMessage &message);
    void SendNoWait();
    void SendGoodbye();
    int AnswerNak();
    void EndCall(bool flag);
    int CheckBetweenSteps();
    // Status and log text, one ACK, the code to the rescheduling; result 5.
    int HandleGoodbye(const PanelMessage &goodbye, const QString &statusText = QString());
    void AbortJob(bool endCall);
    void RetryOrAbort(bool endCall);
    void ReleaseJob();
    void DeleteJob();

    // Modem.
    int InitModem();
    // 1 connected, 2 not connected, 0 stopped or aborted, -1 no port
    // information, -2 the modem would not start the dial.
    int DialNumber(const QString &number);
    // 1 connected, 2 every pass failed, 3 a database error, 0 stopped.
    int Dial(const RecordSet &account);
    int Dial(const QString &number1, const QString &number2);
    bool PollRing();
    bool Answer();
    void HangUp();

    // Status items.
    void SetTag(const QString &name, const QVariant &value);
    QVariant ReadTag(const QString &name) const;
    int CheckAbortJob();
    bool CheckHangUpRedial();
    void ResetTags();
    bool OpenConnection();
    DbConnection connection() const { return m_connection; }

    // A log row for the port's account.
    void Log(const QString &text);

    bool isThreadRunning() const { return m_threadRunning.load(); }
    bool isModemReady() const { return m_modemReady.load(); }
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
    SerialPort &serial() { return m_serial; }
    // Wakes the port thread early (a job was assigned, or it must stop).
    void wake();

    static constexpr int kRetries = 3;

private:
    void PortThread();
    void stopThread();
    void waitOnStopEvent(int milliseconds);

    SerialPort m_serial;
    HayesModem m_modem;
    LinkClock *m_clock;
    std::unique_ptr<PanelLine> m_line;
    std::unique_ptr<CallSession> m_session;
    QThread *m_thread = nullptr;
    QMutex m_stopLock;
    QWaitCondition m_stopEvent;
    bool m_stopSignalled = false;
    DbConnection m_connection;
    std::atomic<bool> m_databaseConnected { false };
    std::atomic<bool> m_openDone { false };
    std::atomic<bool> m_modemReady { false };
    bool m_firstFailureLog = true;
    std::atomic<bool> m_threadRunning { false };
    std::atomic<bool> m_jobFlag { false };
    std::atomic<quint32> m_accountId { 0 };
    int m_retries = kRetries;
};
