#pragma once

#include "GroupTransfer.h"
#include "StepResult.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class GroupTransfer;
class OPort;
class PortStatus;
struct CallState;
class RecordSet;

// The port's account's job row, lock rows and log rows: reading the job,
// completing it after a call, resetting, deleting and rescheduling it, and
// giving the account's lock back. It sets the port's status items and
// clears the call's queued statements; the connection, the account and
// the ending of the call are the port's.
class JobCompletion
{
public:
    JobCompletion(OPort &port, PortStatus &status, CallState &call);

    // Continue with the job row, Stopped without one.
    StepResult ReadJob(std::shared_ptr<RecordSet> &job);
    void CompleteJob(const std::shared_ptr<RecordSet> &job, GroupTransfer &transfer);
    // The statements that turn a permanent job into a wait-for-call job;
    // they are queued with the call's data.
    QueuedSqlList ResetJobAsCallIn(int connectionType, int loadType) const;
    // The database work behind the port's ReleaseJob(), DeleteJob() and the
    // rescheduling after a goodbye (the job session's hooks).
    void releaseAccount();
    // The account's lock rows of this server only, the flags untouched;
    // throws the database error.
    void deleteAccountLocks();
    void deleteJobRow();
    void rescheduleJob(uint8_t goodbyeCode);
    // The two moments of a completion that a kill may fall between: just
    // before the transaction that holds the call's data, the job row's
    // change and the lock rows commits (on the transfer's thread), and just
    // after it, before "Job completed" is written (on the port thread).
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
    OPort &m_port;
    PortStatus &m_status;
    CallState &m_call;
    // The statements queued after the call's data: the job row's change and
    // the account's lock rows, which must commit with that data.
    QueuedSqlList completionStatements(int permanent) const;
    // Runs the statements in one transaction on the port's connection; false
    // (and nothing written) on a database error.
    bool commit(const QueuedSqlList &statements);

    std::function<void(CompletionStage)> m_completionHook;
};
