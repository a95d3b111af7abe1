/*
 * Runs a database step in a loop until it succeeds, with onLocked deciding after each lock whether
 * the loop goes round again: it returns to allow another try and throws to end it. The retry count
 * belongs to the object and carries over from one run to the next.
 */
#include "LockedRetry.h"

#include "common/KorvelErrors.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageBoxService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLockedRetry, "korvel.accounts.retry")

LockedRetry::LockedRetry(bool quietMode, const QString &question, Waiter waiter)
    : m_quiet(quietMode)
    , m_question(question)
    , m_waiter(std::move(waiter))
{
}

QString LockedRetry::lockedText()
{
    return QStringLiteral("Database is locked by another user.");
}

void LockedRetry::run(const std::function<void()> &step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const DbError &error) {
            if (error.errorClass() != DbErrorClass::Locked)
                throw;
            onLocked(error);
        }
    }
}

void LockedRetry::onLocked(const DbError &error)
{
    qCInfo(lcLockedRetry) << "database locked:" << error.text();
    if (m_quiet) {
        // On a new object the step can run seven times: six locked failures are counted, and the
        // seventh throws without a wait.
        if (m_retries >= MaxQuietRetries)
            throw KorvelError(DlError::RecordsLocked, lockedText());
        if (m_waiter)
            m_waiter(QuietWaitSeconds);
        ++m_retries;
        return;
    }
    const int answer
        = MessageBoxService::instance()->messageBox(lockedText() + QLatin1Char('\n') + m_question,
            int(MessageBoxService::YesNo) | int(MessageBoxService::Exclamation));
    if (answer != MessageBoxService::Yes)
        throw KorvelError(DlError::RecordsLocked, lockedText());
    ++m_retries;
}
