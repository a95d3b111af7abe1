/*
 * Prepares the port's modem, answers calls and dials the panel, reporting progress through status
 * items and log rows. Dial() goes through the account's two numbers in several passes and leaves
 * each attempt to DialNumber(), which polls the modem until it has a result. The long waits go
 * through the line's clock, and between them the code looks for a port that is stopping or a job
 * that is aborted, so that either takes effect without waiting for the whole procedure.
 */
#include "ModemControl.h"

#include "JobCompletion.h"
#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "PanelLine.h"
#include "PortContext.h"
#include "PortStatus.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/serial/HayesModem.h"
#include "platform/serial/SerialPort.h"

#include <QMutexLocker>

using namespace LinkTimeouts;

ModemControl::ModemControl(
    PortContext &context, PanelLine &line, HayesModem &modem, PortStatus &status, JobCompletion &jobs)
    : m_context(context)
    , m_line(line)
    , m_modem(modem)
    , m_status(status)
    , m_jobs(jobs)
{
}

bool ModemControl::PollRing()
{
    // Under the port lock: a client's settings write may initialise the modem
    // from another thread while the idle port polls for a ring.
    QMutexLocker locker(&m_line.lock());
    return m_modem.ringPoll();
}

bool ModemControl::Answer()
{
    if (m_modem.answer())
        return true;
    // Ends the failed attempt on the line before the caller hears of it.
    HangUp();
    return false;
}

void ModemControl::HangUp()
{
    m_modem.hangUp();
}

// Returns true once the modem takes its init text, and false after kInitTries failures, without
// port information, or when the port stops or the job is aborted. A stop hands the job back first.
bool ModemControl::InitModem()
{
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Initializing Modem"));
    int tries = 0;
    for (;;) {
        m_modem.lineResetBegin();
        m_line.clock().sleep(kLineResetPause);
        if (!m_context.isThreadRunning()) {
            m_jobs.ReleaseJob();
            return false;
        }
        m_modem.lineResetEnd();
        m_line.clock().sleep(kLineResetPause);
        if (!m_context.isThreadRunning()) {
            m_jobs.ReleaseJob();
            return false;
        }
        const QString failed = QStringLiteral("Modem Failed to Initialize on %1").arg(m_context.logName());
        if (!m_modem.hasPortInfo()) {
            // Logged only when a ready modem is lost, so repeated calls do not fill the log with
            // the same row.
            if (m_modemReady) {
                m_jobs.statusAndLog(failed);
            }
            m_modemReady = false;
            return false;
        }
        // Bytes from before the reset could otherwise be taken for the answer to the init text.
        m_line.port().resetState();
        m_line.port().discardInput();
        if (m_modem.sendInit()) {
            if (!m_modemReady) {
                const QString done = QStringLiteral("Modem Initialized on %1").arg(m_context.logName());
                m_jobs.statusAndLog(done);
            }
            m_modemReady = true;
            return true;
        }
        ++tries;
        if (!m_context.isThreadRunning()) {
            m_jobs.ReleaseJob();
            return false;
        }
        if (m_status.CheckAbortJob()) {
            // The job row goes before the lock is given back; the other way round, a scheduler
            // could pick the unlocked job again in between.
            m_jobs.DeleteJob();
            m_jobs.ReleaseJob();
            return false;
        }
        if (!m_context.isThreadRunning()) {
            m_jobs.ReleaseJob();
            return false;
        }
        // The first and second failures start over with a new line reset; the third falls through
        // and is reported.
        if (tries < kInitTries)
            continue;
        m_status.SetTag(OKorvelServerTag::Status, failed);
        // Later failures in a row only set the status. A success in between sets m_modemReady, and
        // the next failure is logged again.
        if (m_firstFailureLog || m_modemReady)
            m_jobs.Log(failed);
        m_line.clock().sleep(kInitFailurePause);
        m_modemReady = false;
        m_firstFailureLog = false;
        return false;
    }
}

DialResult ModemControl::DialNumber(const QString &number)
{
    if (!m_context.isThreadRunning())
        return DialResult::Stopped;
    if (m_status.CheckAbortJob()) {
        m_jobs.DeleteJob();
        return DialResult::Stopped;
    }
    if (!m_modem.hasPortInfo())
        return DialResult::NoPortInfo;
    // Every way out from here on has to put this setting back.
    const int oldSetting = m_modem.modemSetting();
    m_modem.setModemSetting(1);
    const PortSettings s = m_context.settings();
    const QByteArray dialText = (s.dialPrefix + number + s.dialSuffix).toLatin1();
    HangUp();

    int immediateRestarts = 0;
    bool afterRedial = false;
    int progress = HayesModem::NoConnectionYet;
    for (bool dialing = true; dialing;) {
        // The item is 0 during a dial and is set to 2 on each way out.
        m_status.SetTag(OKorvelServerTag::HangUpRedial, 0);
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Dialing ") + number);
        if (m_modem.dial(dialText) < 0) {
            // Applies only after a redial request. The first three refusals dial again at once,
            // and the fourth returns NotStarted; without a redial request the first refusal does.
            if (afterRedial && immediateRestarts++ < kMaxImmediateRedials)
                continue;
            m_status.SetTag(OKorvelServerTag::HangUpRedial, 2);
            HangUp();
            m_modem.setModemSetting(oldSetting);
            return DialResult::NotStarted;
        }
        afterRedial = false;
        immediateRestarts = 0;
        dialing = false;
        // With 380 polls 200 ms apart, a call gets about 76 seconds plus the time the polls take.
        for (int polls = 0; (progress = m_modem.dialProgress()) == HayesModem::NoConnectionYet;) {
            if (!m_context.isThreadRunning()) {
                m_status.SetTag(OKorvelServerTag::HangUpRedial, 2);
                HangUp();
                m_modem.setModemSetting(oldSetting);
                return DialResult::Stopped;
            }
            if (m_status.CheckAbortJob()) {
                m_status.SetTag(OKorvelServerTag::HangUpRedial, 2);
                m_modem.setModemSetting(oldSetting);
                HangUp();
                m_jobs.DeleteJob();
                return DialResult::Stopped;
            }
            if (m_status.CheckHangUpRedial()) {
                m_status.SetTag(OKorvelServerTag::HangUpRedial, 2);
                m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Pausing before redialing."));
                HangUp();
                m_line.clock().sleep(kRedialPause);
                // Leaves the polling but keeps the outer loop going, so the same number is dialled
                // again with a fresh poll count.
                afterRedial = true;
                dialing = true;
                break;
            }
            m_line.clock().sleep(kDialPollPause);
            // progress is still NoConnectionYet here, which the switch below reports as no answer.
            if (++polls >= kDialPolls)
                break;
        }
    }

    DialResult result = DialResult::NotConnected;
    switch (progress) {
    case HayesModem::Connected:
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Connected"));
        result = DialResult::Connected;
        break;
    case HayesModem::NoConnectionYet:
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("No answer"));
        m_jobs.Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Panel is not answering."));
        break;
    case HayesModem::NotResponding:
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Modem not responding"));
        m_jobs.Log(QStringLiteral("Modem is not responding."));
        break;
    case HayesModem::NoDialTone:
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("No dial tone"));
        m_jobs.Log(QStringLiteral("No dial tone."));
        break;
    case HayesModem::Busy:
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Busy"));
        m_jobs.Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Line is busy."));
        break;
    default:
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Error connecting to panel."));
        m_jobs.Log(QStringLiteral("Error connecting to panel."));
        break;
    }
    m_status.SetTag(OKorvelServerTag::HangUpRedial, 2);
    // Only a connected call keeps the line; its caller has to hang up later.
    if (result != DialResult::Connected)
        HangUp();
    m_modem.setModemSetting(oldSetting);
    return result;
}

DialResult ModemControl::Dial(const RecordSet &account)
{
    QString number1;
    QString number2;
    try {
        number1 = account.value(QStringLiteral("PanelPhoneNumberLine1")).toString();
        // Both numbers are read before any dialling, so a database error ends the attempt with the
        // line untouched.
        number2 = account.value(QStringLiteral("PanelPhoneNumberLine2")).toString();
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName()
                                    << "cannot read the panel's phone numbers:" << error.text();
        return DialResult::DatabaseError;
    }
    return Dial(number1, number2);
}

DialResult ModemControl::Dial(const QString &number1, const QString &number2)
{
    const bool skipFirst = number1.trimmed().isEmpty();
    if (skipFirst) {
        // An empty number would dial the bare prefix and suffix: it is passed
        // over, and said so once.
        const QString text = QStringLiteral("Phone number line 1 is empty.  Line 1 not dialed.");
        m_jobs.statusAndLog(text);
    }
    const QString exceeded = QStringLiteral("Could not connect - max. # of retries exceeded");
    // With both numbers blank the passes would only pause, so the result is given at once.
    if (skipFirst && number2.trimmed().isEmpty()) {
        m_jobs.statusAndLog(exceeded);
        return DialResult::NotConnected;
    }
    for (int pass = 0; pass < kDialPasses; ++pass) {
        const QString numbers[] = { number1, number2 };
        for (int line = 0; line < 2; ++line) {
            if (numbers[line].trimmed().isEmpty() || (line == 0 && skipFirst))
                continue;
            const DialResult result = DialNumber(numbers[line]);
            // Other results, such as a busy line or a dial that did not start, move on to the next
            // number.
            if (result == DialResult::Connected || result == DialResult::Stopped)
                return result;
        }
        // The pause follows each pass, the last one included, so three failed passes add 60
        // seconds.
        m_line.clock().sleep(kPassPause);
    }
    m_jobs.statusAndLog(exceeded);
    return DialResult::NotConnected;
}
