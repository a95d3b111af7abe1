// The modem side of OPort: initialisation, dialling with redials, ring
// polling, answering and hanging up.
#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "OPort.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"

#include <QMutexLocker>

using namespace LinkTimeouts;

bool OPort::PollRing()
{
    // Under the port lock: a client's settings write may initialise the modem
    // from another thread while the idle port polls for a ring.
    QMutexLocker locker(&m_line->lock());
    return m_modem.ringPoll();
}

bool OPort::Answer()
{
    if (m_modem.answer())
        return true;
    HangUp();
    return false;
}

void OPort::HangUp()
{
    m_modem.hangUp();
}

// Resets the modem and sends its initialisation up to kInitTries times. The stop flag is tested
// after each reset pause because a stop can come during it, and leaving that way hands the job
// back through ReleaseJob(). m_modemReady keeps the last outcome, which lets success be logged
// only when the modem was not ready before.
bool OPort::InitModem()
{
    SetTag(OKorvelServerTag::Status, QStringLiteral("Initializing Modem"));
    int tries = 0;
    for (;;) {
        m_modem.lineResetBegin();
        m_clock->sleep(kLineResetPause);
        if (!m_threadRunning) {
            ReleaseJob();
            return false;
        }
        m_modem.lineResetEnd();
        m_clock->sleep(kLineResetPause);
        if (!m_threadRunning) {
            ReleaseJob();
            return false;
        }
        const QString failed = QStringLiteral("Modem Failed to Initialize on %1").arg(name());
        // Missing port information ends the attempt at once, without using up the tries.
        if (!m_modem.hasPortInfo()) {
            if (m_modemReady) {
                SetTag(OKorvelServerTag::Status, failed);
                Log(failed);
            }
            m_modemReady = false;
            return false;
        }
        // Bytes still waiting from before could be taken for the answer to the initialisation, so
        // they are thrown away first.
        m_serial.resetState();
        m_serial.discardInput();
        if (m_modem.sendInit()) {
            if (!m_modemReady) {
                const QString done = QStringLiteral("Modem Initialized on %1").arg(name());
                SetTag(OKorvelServerTag::Status, done);
                Log(done);
            }
            m_modemReady = true;
            return true;
        }
        ++tries;
        if (!m_threadRunning) {
            ReleaseJob();
            return false;
        }
        if (CheckAbortJob()) {
            DeleteJob();
            ReleaseJob();
            return false;
        }
        if (!m_threadRunning) {
            ReleaseJob();
            return false;
        }
        if (tries < kInitTries)
            continue;
        SetTag(OKorvelServerTag::Status, failed);
        // The port may come back here cycle after cycle while the modem is down, so a failure is
        // logged the first time or when the modem had been ready, and repeats show only in the
        // status.
        if (m_firstFailureLog || m_modemReady)
            Log(failed);
        m_clock->sleep(kInitFailurePause);
        m_modemReady = false;
        m_firstFailureLog = false;
        return false;
    }
}

// Dials one number and waits until the modem reports an outcome, the polls run out, the client
// asks for a redial or the job is stopped. The modem setting is changed for the dialling, and each
// way out after that puts the old one back. The line stays up only when the result is Connected.
DialResult OPort::DialNumber(const QString &number)
{
    if (!m_threadRunning)
        return DialResult::Stopped;
    if (CheckAbortJob()) {
        DeleteJob();
        return DialResult::Stopped;
    }
    if (!m_modem.hasPortInfo())
        return DialResult::NoPortInfo;
    const int oldSetting = m_modem.modemSetting();
    m_modem.setModemSetting(1);
    const PortSettings s = settings();
    const QByteArray dialText = (s.dialPrefix + number + s.dialSuffix).toLatin1();
    HangUp();

    int immediateRestarts = 0;
    bool afterRedial = false;
    int progress = HayesModem::NoConnectionYet;
    for (bool dialing = true; dialing;) {
        SetTag(OKorvelServerTag::HangUpRedial, 0);
        SetTag(OKorvelServerTag::Status, QStringLiteral("Dialing ") + number);
        if (m_modem.dial(dialText) < 0) {
            // A dial that will not start is repeated at once only after a client's redial. With a
            // limit of 3, the counter passes 0, 1 and 2, so three repeats follow the first try and
            // the fourth failure returns NotStarted.
            if (afterRedial && immediateRestarts++ < kMaxImmediateRedials)
                continue;
            SetTag(OKorvelServerTag::HangUpRedial, 2);
            HangUp();
            m_modem.setModemSetting(oldSetting);
            return DialResult::NotStarted;
        }
        afterRedial = false;
        immediateRestarts = 0;
        // Ends the outer loop after this attempt unless the poll loop finds a redial request and
        // sets it again.
        dialing = false;
        // The poll count starts afresh for each redial. When it reaches kDialPolls, progress is
        // still NoConnectionYet, which the switch below reports as no answer.
        for (int polls = 0; (progress = m_modem.dialProgress()) == HayesModem::NoConnectionYet;) {
            if (!m_threadRunning) {
                SetTag(OKorvelServerTag::HangUpRedial, 2);
                HangUp();
                m_modem.setModemSetting(oldSetting);
                return DialResult::Stopped;
            }
            if (CheckAbortJob()) {
                SetTag(OKorvelServerTag::HangUpRedial, 2);
                m_modem.setModemSetting(oldSetting);
                HangUp();
                DeleteJob();
                return DialResult::Stopped;
            }
            if (CheckHangUpRedial()) {
                SetTag(OKorvelServerTag::HangUpRedial, 2);
                SetTag(OKorvelServerTag::Status, QStringLiteral("Pausing before redialing."));
                HangUp();
                m_clock->sleep(kRedialPause);
                afterRedial = true;
                dialing = true;
                break;
            }
            m_clock->sleep(kDialPollPause);
            if (++polls >= kDialPolls)
                break;
        }
    }

    // Failures differ only in the status and the log; the caller sees NotConnected for each of
    // them.
    DialResult result = DialResult::NotConnected;
    switch (progress) {
    case HayesModem::Connected:
        SetTag(OKorvelServerTag::Status, QStringLiteral("Connected"));
        result = DialResult::Connected;
        break;
    case HayesModem::NoConnectionYet:
        SetTag(OKorvelServerTag::Status, QStringLiteral("No answer"));
        Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Panel is not answering."));
        break;
    case HayesModem::NotResponding:
        SetTag(OKorvelServerTag::Status, QStringLiteral("Modem not responding"));
        Log(QStringLiteral("Modem is not responding."));
        break;
    case HayesModem::NoDialTone:
        SetTag(OKorvelServerTag::Status, QStringLiteral("No dial tone"));
        Log(QStringLiteral("No dial tone."));
        break;
    case HayesModem::Busy:
        SetTag(OKorvelServerTag::Status, QStringLiteral("Busy"));
        Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Line is busy."));
        break;
    default:
        SetTag(OKorvelServerTag::Status, QStringLiteral("Error connecting to panel."));
        Log(QStringLiteral("Error connecting to panel."));
        break;
    }
    SetTag(OKorvelServerTag::HangUpRedial, 2);
    if (result != DialResult::Connected)
        HangUp();
    m_modem.setModemSetting(oldSetting);
    return result;
}

// A database error while reading the numbers is returned before the line is touched.
DialResult OPort::Dial(const RecordSet &account)
{
    QString number1;
    QString number2;
    try {
        number1 = account.value(QStringLiteral("PanelPhoneNumberLine1")).toString();
        number2 = account.value(QStringLiteral("PanelPhoneNumberLine2")).toString();
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << name() << "cannot read the panel's phone numbers:" << error.text();
        return DialResult::DatabaseError;
    }
    return Dial(number1, number2);
}

DialResult OPort::Dial(const QString &number1, const QString &number2)
{
    const bool skipFirst = number1.trimmed().isEmpty();
    if (skipFirst) {
        // An empty number would dial the bare prefix and suffix: it is passed
        // over, and said so once.
        const QString text = QStringLiteral("Phone number line 1 is empty.  Line 1 not dialed.");
        SetTag(OKorvelServerTag::Status, text);
        Log(text);
    }
    const QString exceeded = QStringLiteral("Could not connect - max. # of retries exceeded");
    // With both numbers empty there is nothing to dial, so the passes and their pauses are left
    // out.
    if (skipFirst && number2.trimmed().isEmpty()) {
        SetTag(OKorvelServerTag::Status, exceeded);
        Log(exceeded);
        return DialResult::NotConnected;
    }
    for (int pass = 0; pass < kDialPasses; ++pass) {
        const QString numbers[] = { number1, number2 };
        for (int line = 0; line < 2; ++line) {
            if (numbers[line].trimmed().isEmpty() || (line == 0 && skipFirst))
                continue;
            const DialResult result = DialNumber(numbers[line]);
            if (result == DialResult::Connected || result == DialResult::Stopped)
                return result;
        }
        m_clock->sleep(kPassPause);
    }
    SetTag(OKorvelServerTag::Status, exceeded);
    Log(exceeded);
    return DialResult::NotConnected;
}
