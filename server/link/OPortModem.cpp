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

namespace
{
const QString kStatus = QStringLiteral("Status");
const QString kHangUpRedial = QStringLiteral("HangUp_Redial");
} // namespace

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

int OPort::InitModem()
{
    SetTag(kStatus, QStringLiteral("Initializing Modem"));
    int tries = 0;
    for (;;) {
        m_modem.lineResetBegin();
        m_clock->sleep(kLineResetPause);
        if (!m_threadRunning) {
            ReleaseJob();
            return 0;
        }
        m_modem.lineResetEnd();
        m_clock->sleep(kLineResetPause);
        if (!m_threadRunning) {
            ReleaseJob();
            return 0;
        }
        const QString failed = QStringLiteral("Modem Failed to Initialize on %1").arg(name());
        if (!m_modem.hasPortInfo()) {
            if (m_modemReady) {
                SetTag(kStatus, failed);
                Log(failed);
            }
            m_modemReady = false;
            return 0;
        }
        m_serial.resetState();
        m_serial.discardInput();
        if (m_modem.sendInit()) {
            if (!m_modemReady) {
                const QString done = QStringLiteral("Modem Initialized on %1").arg(name());
                SetTag(kStatus, done);
                Log(done);
            }
            m_modemReady = true;
            return 1;
        }
        ++tries;
        if (!m_threadRunning) {
            ReleaseJob();
            return 0;
        }
        if (CheckAbortJob() == 3) {
            DeleteJob();
            ReleaseJob();
            return 0;
        }
        if (!m_threadRunning) {
            ReleaseJob();
            return 0;
        }
        if (tries < kInitTries)
            continue;
        SetTag(kStatus, failed);
        if (m_firstFailureLog || m_modemReady)
            Log(failed);
        m_clock->sleep(kInitFailurePause);
        m_modemReady = false;
        m_firstFailureLog = false;
        return 0;
    }
}

int OPort::DialNumber(const QString &number)
{
    if (!m_threadRunning)
        return 0;
    if (CheckAbortJob() == 3) {
        DeleteJob();
        return 0;
    }
    if (!m_modem.hasPortInfo())
        return -1;
    const int oldSetting = m_modem.modemSetting();
    m_modem.setModemSetting(1);
    const PortSettings s = settings();
    const QByteArray dialText = (s.dialPrefix + number + s.dialSuffix).toLatin1();
    HangUp();

    int immediateRestarts = 0;
    bool afterRedial = false;
    int progress = HayesModem::NoConnectionYet;
    for (bool dialing = true; dialing;) {
        SetTag(kHangUpRedial, 0);
        SetTag(kStatus, QStringLiteral("Dialing ") + number);
        if (m_modem.dial(dialText) < 0) {
            if (afterRedial && immediateRestarts++ < kMaxImmediateRedials)
                continue;
            SetTag(kHangUpRedial, 2);
            HangUp();
            m_modem.setModemSetting(oldSetting);
            return -2;
        }
        afterRedial = false;
        immediateRestarts = 0;
        dialing = false;
        for (int polls = 0; (progress = m_modem.dialProgress()) == HayesModem::NoConnectionYet;) {
            if (!m_threadRunning) {
                SetTag(kHangUpRedial, 2);
                HangUp();
                m_modem.setModemSetting(oldSetting);
                return 0;
            }
            if (CheckAbortJob() == 3) {
                SetTag(kHangUpRedial, 2);
                m_modem.setModemSetting(oldSetting);
                HangUp();
                DeleteJob();
                return 0;
            }
            if (CheckHangUpRedial()) {
                SetTag(kHangUpRedial, 2);
                SetTag(kStatus, QStringLiteral("Pausing before redialing."));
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

    int result = 2;
    switch (progress) {
    case HayesModem::Connected:
        SetTag(kStatus, QStringLiteral("Connected"));
        result = 1;
        break;
    case HayesModem::NoConnectionYet:
        SetTag(kStatus, QStringLiteral("No answer"));
        Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Panel is not answering."));
        break;
    case HayesModem::NotResponding:
        SetTag(kStatus, QStringLiteral("Modem not responding"));
        Log(QStringLiteral("Modem is not responding."));
        break;
    case HayesModem::NoDialTone:
        SetTag(kStatus, QStringLiteral("No dial tone"));
        Log(QStringLiteral("No dial tone."));
        break;
    case HayesModem::Busy:
        SetTag(kStatus, QStringLiteral("Busy"));
        Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Line is busy."));
        break;
    default:
        SetTag(kStatus, QStringLiteral("Error connecting to panel."));
        Log(QStringLiteral("Error connecting to panel."));
        break;
    }
    SetTag(kHangUpRedial, 2);
    if (result != 1)
        HangUp();
    m_modem.setModemSetting(oldSetting);
    return result;
}

int OPort::Dial(const RecordSet &account)
{
    QString number1;
    QString number2;
    try {
        number1 = account.value(QStringLiteral("PanelPhoneNumberLine1")).toString();
        number2 = account.value(QStringLiteral("PanelPhoneNumberLine2")).toString();
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << name() << "cannot read the panel's phone numbers:" << error.text();
        return 3;
    }
    return Dial(number1, number2);
}

int OPort::Dial(const QString &number1, const QString &number2)
{
    const bool skipFirst = number1.trimmed().isEmpty();
    if (skipFirst) {
        // An empty number would dial the bare prefix and suffix: it is passed
        // over, and said so once.
        const QString text = QStringLiteral("Phone number line 1 is empty.  Line 1 not dialed.");
        SetTag(kStatus, text);
        Log(text);
    }
    const QString exceeded = QStringLiteral("Could not connect - max. # of retries exceeded");
    if (skipFirst && number2.trimmed().isEmpty()) {
        SetTag(kStatus, exceeded);
        Log(exceeded);
        return 2;
    }
    for (int pass = 0; pass < kDialPasses; ++pass) {
        const QString numbers[] = { number1, number2 };
        for (int line = 0; line < 2; ++line) {
            if (numbers[line].trimmed().isEmpty() || (line == 0 && skipFirst))
                continue;
            const int result = DialNumber(numbers[line]);
            if (result == 1)
                return 1;
            if (result == 0)
                return 0;
        }
        m_clock->sleep(kPassPause);
    }
    SetTag(kStatus, exceeded);
    Log(exceeded);
    return 2;
}
