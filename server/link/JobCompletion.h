#pragma once

#include "GroupTransfer.h"
#include "StepResult.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class GroupTransfer;
class ModemControl;
class PanelSteps;
class PortContext;
class PortStatus;
class TransferDriver;
struct CallState;
class RecordSet;

// The port's job control and its account's job row, lock rows and log rows:
// handing the job back, deleting it, aborting it or trying it again after a
// failed call, reading the job, completing it after a call, resetting and
// rescheduling it, and giving the account's lock back. It sets the port's
// status items and clears the call's queued statements; the call session
// decides what handing back, deleting and rescheduling write.
class JobCompletion
{
public:
    JobCompletion(PortContext &context, PortStatus &status, CallState &call, ModemControl &modem,
        PanelSteps &panel, TransferDriver &transfer);

    PortContext &context() { return m_context; }

    // The job goes back to the scheduler (the session's ReleaseJob).
    void ReleaseJob();
    // The job row goes (the session's DeleteJob).
    void DeleteJob();
    // Reschedules the job from the code of the panel's Goodbye.
    void Reschedule(uint8_t goodbyeCode);
    // Ends the call when asked, deletes and releases the job, with status
    // and log text.
    void AbortJob(bool endCall);
    // Counts a failed try; after kRetries of them the job is aborted.
    void RetryOrAbort(bool endCall);
    // The tries the job has left before it is aborted.
    int retryCounter() const { return m_retries; }
    static constexpr int kRetries = 3;

    // Continue with the job row, Stopped without one.
    StepResult ReadJob(std::shared_ptr<RecordSet> &job);
    void CompleteJob(const std::shared_ptr<RecordSet> &job, GroupTransfer &transfer);
    // The statements that turn a permanent job into a wait-for-call job;
    // they are queued with the call's data.
    QueuedSqlList ResetJobAsCallIn(int connectionType, int loadType) const;
    // The database work behind the job session's ReleaseJob(), DeleteJob()
    // and Reschedule().
    void releaseAccount();
    // The account's lock rows of this server only, the flags untouched;
    // throws the database error.
    void deleteAccountLocks();
    void deleteJobRow();
    void rescheduleJob(uint8_t goodbyeCode);
    // The two moments of a completion that a kill may fall between: just
    // before the transaction that holds the call's data, the job row's
    // change, the lock rows and the "Job completed" log row commits (on the
    // transfer's thread), and just after it (on the port thread).
    enum class CompletionStage { BeforeCommit, AfterCommit };
    // Tests hold the window open there; set while no call runs.
    void setCompletionHook(std::function<void(CompletionStage)> hook) { m_completionHook = std::move(hook); }
    void runCompletionHook(CompletionStage stage) const
    {
        if (m_completionHook)
            m_completionHook(stage);
    }

    // A log row for the port's account.
    void Log(const QString &text);
    // The Status item and a log row with the same text.
    void statusAndLog(const QString &text);

private:
    PortContext &m_context;
    PortStatus &m_status;
    CallState &m_call;
    ModemControl &m_modem;
    PanelSteps &m_panel;
    TransferDriver &m_transfer;
    int m_retries = kRetries;
    // The statements queued after the call's data: the job row's change, the
    // account's lock rows and the "Job completed" log row, which must commit
    // with that data.
    QueuedSqlList completionStatements(int permanent) const;
    // Runs the statements in one transaction on the port's connection; false
    // (and nothing written) on a database error.
    bool commit(const QueuedSqlList &statements);

    std::function<void(CompletionStage)> m_completionHook;
};
