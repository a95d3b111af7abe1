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
} // namespace LinkTimeouts
