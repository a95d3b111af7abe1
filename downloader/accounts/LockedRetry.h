#pragma once

#include <QString>
#include <functional>

class DbError;

// What deleting and upgrading an account do when the database is locked by
// another user: in quiet mode wait and try again, up to MaxQuietRetries
// times in one call; otherwise ask the operator whether to try again.
// Giving up raises error 19 "Database is locked by another user.".
class LockedRetry
{
public:
    static constexpr int MaxQuietRetries = 6;
    static constexpr int QuietWaitSeconds = 10;

    // How the quiet mode waits (seconds, window events running meanwhile).
    using Waiter = std::function<void(int seconds)>;

    // question: the second line of the operator's question ("Do you want to
    // retry deleting the account?").
    LockedRetry(bool quietMode, const QString &question, Waiter waiter);

    // Runs step until it succeeds. A locked database is retried by the rules
    // above (step runs again from its beginning); any other failure reaches
    // the caller unchanged.
    void run(const std::function<void()> &step);

    int retries() const { return m_retries; }

    static QString lockedText();

private:
    void onLocked(const DbError &error);

    bool m_quiet;
    QString m_question;
    Waiter m_waiter;
    int m_retries = 0;
};
