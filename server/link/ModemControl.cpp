#include "ModemControl.h"

#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "OPort.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"

#include <QMutexLocker>

using namespace LinkTimeouts;

ModemControl::ModemControl(OPort &port)
    : m_port(port)
{
}

bool ModemControl::PollRing()
{
    // Under the port lock: a client's settings write may initialise the modem
    // from another thread while the idle port polls for a ring.
    QMutexLocker locker(&m_port.line().lock());
    return m_port.modem().ringPoll();
}

bool ModemControl::Answer()
{
    if (m_port.modem().answer())
        return true;
    HangUp();
    return false;
}

void ModemControl::HangUp()
{
    m_port.modem().hangUp();
}

bool ModemControl::InitModem()
{
    m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("Initializing Modem"));
    int tries = 0;
    for (;;) {
        m_port.modem().lineResetBegin();
        m_port.clock().sleep(kLineResetPause);
        if (!m_port.isThreadRunning()) {
            m_port.ReleaseJob();
            return false;
        }
        m_port.modem().lineResetEnd();
        m_port.clock().sleep(kLineResetPause);
        if (!m_port.isThreadRunning()) {
            m_port.ReleaseJob();
            return false;
        }
        const QString failed = QStringLiteral("Modem Failed to Initialize on %1").arg(m_port.name());
        if (!m_port.modem().hasPortInfo()) {
            if (m_modemReady) {
                m_port.SetTag(OKorvelServerTag::Status, failed);
                m_port.Log(failed);
            }
            m_modemReady = false;
            return false;
        }
        m_port.serial().resetState();
        m_port.serial().discardInput();
        if (m_port.modem().sendInit()) {
            if (!m_modemReady) {
                const QString done = QStringLiteral("Modem Initialized on %1").arg(m_port.name());
                m_port.SetTag(OKorvelServerTag::Status, done);
                m_port.Log(done);
            }
            m_modemReady = true;
            return true;
        }
        ++tries;
        if (!m_port.isThreadRunning()) {
            m_port.ReleaseJob();
            return false;
        }
        if (m_port.CheckAbortJob()) {
            m_port.DeleteJob();
            m_port.ReleaseJob();
            return false;
        }
        if (!m_port.isThreadRunning()) {
            m_port.ReleaseJob();
            return false;
        }
        if (tries < kInitTries)
            continue;
        m_port.SetTag(OKorvelServerTag::Status, failed);
        if (m_firstFailureLog || m_modemReady)
            m_port.Log(failed);
        m_port.clock().sleep(kInitFailurePause);
        m_modemReady = false;
        m_firstFailureLog = false;
        return false;
    }
}

DialResult ModemControl::DialNumber(const QString &number)
{
    if (!m_port.isThreadRunning())
        return DialResult::Stopped;
    if (m_port.CheckAbortJob()) {
        m_port.DeleteJob();
        return DialResult::Stopped;
    }
    if (!m_port.modem().hasPortInfo())
        return DialResult::NoPortInfo;
    const int oldSetting = m_port.modem().modemSetting();
    m_port.modem().setModemSetting(1);
    const PortSettings s = m_port.settings();
    const QByteArray dialText = (s.dialPrefix + number + s.dialSuffix).toLatin1();
    HangUp();

    int immediateRestarts = 0;
    bool afterRedial = false;
    int progress = HayesModem::NoConnectionYet;
    for (bool dialing = true; dialing;) {
        m_port.SetTag(OKorvelServerTag::HangUpRedial, 0);
        m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("Dialing ") + number);
        if (m_port.modem().dial(dialText) < 0) {
            if (afterRedial && immediateRestarts++ < kMaxImmediateRedials)
                continue;
            m_port.SetTag(OKorvelServerTag::HangUpRedial, 2);
            HangUp();
            m_port.modem().setModemSetting(oldSetting);
            return DialResult::NotStarted;
        }
        afterRedial = false;
        immediateRestarts = 0;
        dialing = false;
        for (int polls = 0; (progress = m_port.modem().dialProgress()) == HayesModem::NoConnectionYet;) {
            if (!m_port.isThreadRunning()) {
                m_port.SetTag(OKorvelServerTag::HangUpRedial, 2);
                HangUp();
                m_port.modem().setModemSetting(oldSetting);
                return DialResult::Stopped;
            }
            if (m_port.CheckAbortJob()) {
                m_port.SetTag(OKorvelServerTag::HangUpRedial, 2);
                m_port.modem().setModemSetting(oldSetting);
                HangUp();
                m_port.DeleteJob();
                return DialResult::Stopped;
            }
            if (m_port.CheckHangUpRedial()) {
                m_port.SetTag(OKorvelServerTag::HangUpRedial, 2);
                m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("Pausing before redialing."));
                HangUp();
                m_port.clock().sleep(kRedialPause);
                afterRedial = true;
                dialing = true;
                break;
            }
            m_port.clock().sleep(kDialPollPause);
            if (++polls >= kDialPolls)
                break;
        }
    }

    DialResult result = DialResult::NotConnected;
    switch (progress) {
    case HayesModem::Connected:
        m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("Connected"));
        result = DialResult::Connected;
        break;
    case HayesModem::NoConnectionYet:
        m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("No answer"));
        m_port.Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Panel is not answering."));
        break;
    case HayesModem::NotResponding:
        m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("Modem not responding"));
        m_port.Log(QStringLiteral("Modem is not responding."));
        break;
    case HayesModem::NoDialTone:
        m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("No dial tone"));
        m_port.Log(QStringLiteral("No dial tone."));
        break;
    case HayesModem::Busy:
        m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("Busy"));
        m_port.Log(QStringLiteral("Dialed ") + number + QStringLiteral(".  Line is busy."));
        break;
    default:
        m_port.SetTag(OKorvelServerTag::Status, QStringLiteral("Error connecting to panel."));
        m_port.Log(QStringLiteral("Error connecting to panel."));
        break;
    }
    m_port.SetTag(OKorvelServerTag::HangUpRedial, 2);
    if (result != DialResult::Connected)
        HangUp();
    m_port.modem().setModemSetting(oldSetting);
    return result;
}

DialResult ModemControl::Dial(const RecordSet &account)
{
    QString number1;
    QString number2;
    try {
        number1 = account.value(QStringLiteral("PanelPhoneNumberLine1")).toString();
        number2 = account.value(QStringLiteral("PanelPhoneNumberLine2")).toString();
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_port.name()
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
        m_port.SetTag(OKorvelServerTag::Status, text);
        m_port.Log(text);
    }
    const QString exceeded = QStringLiteral("Could not connect - max. # of retries exceeded");
    if (skipFirst && number2.trimmed().isEmpty()) {
        m_port.SetTag(OKorvelServerTag::Status, exceeded);
        m_port.Log(exceeded);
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
        m_port.clock().sleep(kPassPause);
    }
    m_port.SetTag(OKorvelServerTag::Status, exceeded);
    m_port.Log(exceeded);
    return DialResult::NotConnected;
}
