#pragma once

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
    void ResetJobAsCallIn(int connectionType, int loadType);
    // The database work behind the port's ReleaseJob(), DeleteJob() and the
    // rescheduling after a goodbye (the job session's hooks).
    void releaseAccount();
    // The account's lock rows of this server only, the flags untouched;
    // throws the database error.
    void deleteAccountLocks();
    void deleteJobRow();
    void rescheduleJob(uint8_t goodbyeCode);
    // Runs inside the completion's transaction just before its commit, while
    // the port must still count as busy; tests hold the window open.
    void setCompletionHook(std::function<void()> hook) { m_completionHook = std::move(hook); }

    // A log row for the port's account.
    void Log(const QString &text);
    // The Status item and a log row with the same text.
    void statusAndLog(const QString &text);

private:
    OPort &m_port;
    PortStatus &m_status;
    CallState &m_call;
    std::function<void()> m_completionHook;
};
