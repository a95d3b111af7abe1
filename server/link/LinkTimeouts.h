#pragma once

// Every wait, retry count and time-out of the panel link, in milliseconds
// unless the name says otherwise.
namespace LinkTimeouts
{
// Transactions.
constexpr int kBusyPause = 1500;
constexpr int kNakWait = 7500;
constexpr int kBadReplyPause = 200;
constexpr int kReadRetryPause = 20;
constexpr int kReadRetries = 200;
// The panel's silence limit before a reply counts as missing: its read
// retries, waited for on the line as one wait.
constexpr int kReadSilenceLimit = kReadRetries * kReadRetryPause;
constexpr int kMaxBadReplies = 3;
constexpr int kMaxBusyReplies = 50;
constexpr int kNakPollPause = 200;
// Frames the panel sends on its own.
constexpr int kUnsolicitedPolls = 5;
constexpr int kUnsolicitedIdlePause = 100;
constexpr int kUnsolicitedIdleLimit = 200;
// Ending a call.
constexpr int kEndCallPause = 200;
// Modem initialisation.
constexpr int kLineResetPause = 250;
constexpr int kInitTries = 3;
constexpr int kInitFailurePause = 2000;
// Dialling.
constexpr int kDialPollPause = 200;
constexpr int kDialPolls = 380;
constexpr int kRedialPause = 15000;
constexpr int kPassPause = 20000;
constexpr int kDialPasses = 3;
// After a redial request, a dial the modem refuses is restarted at once at
// most this many times in a row.
constexpr int kMaxImmediateRedials = 3;
// The port thread.
constexpr int kPortCycle = 300;
constexpr int kOpenWaitPause = 300;
constexpr int kOpenWaitPolls = 100;
// Call steps: the pause before a block request and between the two
// buffer-size requests, and before the download after an upload.
constexpr int kStepPause = 200;
// Between two looks at the abort and the panel's own frames the port waits
// this long for a group transfer step, and during the database update this
// long between two copies of its progress.
constexpr int kTransferPoll = 10;
constexpr int kDatabasePoll = 100;
// A goodbye (other than "call me back") moves a dial-out job this far.
constexpr int kRescheduleMinutes = 15;
// How long a call-in job made from the defaults runs when its stop time is
// counted in minutes.
constexpr int kCallInJobMinutes = 30;
// The scheduler: the settle time of its lock and the wait between cycles.
constexpr int kLockSettle = 300;
constexpr int kSchedulerCycle = 1000;
// The log writer: the pause before a row is tried again on a busy database.
constexpr int kLogRetryPause = 250;
// How long a completed call waits for its log row to be written before the
// job row changes.
constexpr int kLogFlushWait = 10000;
} // namespace LinkTimeouts
