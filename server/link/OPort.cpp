/*
 * Opens a serial port, brings its modem up and runs a thread that serves calls in and then places
 * calls out, cycle after cycle. open() starts the thread the first time the line opens; afterwards
 * the thread calls open() itself, to apply the current settings or to recover a modem that is not
 * ready. assignJob() hands work over through the shared context and wakes the thread, which learns
 * from m_openDone when an opening is finished. stopThread() has to run before the line is closed,
 * because the thread uses the line until it ends.
 */
#include "OPort.h"

#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "server/core/OKorvelServerTag.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

using namespace LinkTimeouts;

// Members are made in the order the class declares them, not in the order written here, so m_line
// must stay declared ahead of the parts that are given *m_line.
OPort::OPort(const QString &name)
    : OPortBase(name)
    , m_context(*this)
    , m_status(m_context)
    , m_modem(m_serial)
    , m_clock(&LinkClock::system())
    , m_line(std::make_unique<PanelLine>(m_serial, *m_clock))
    , m_modemControl(m_context, *m_line, m_modem, m_status, m_jobCompletion)
    , m_jobCompletion(m_context, m_status, m_call, m_modemControl, m_panelSteps, m_transfer)
    , m_panelSteps(m_context, *m_line, m_status, m_call, m_jobCompletion, m_modemControl)
    , m_transfer(m_context, *m_line, m_status, m_call, m_jobCompletion, m_panelSteps)
    , m_callIn(
          m_context, *m_line, m_status, m_call, m_jobCompletion, m_modemControl, m_panelSteps, m_transfer)
    , m_callOut(
          m_context, *m_line, m_status, m_call, m_jobCompletion, m_modemControl, m_panelSteps, m_transfer)
{
}

OPort::~OPort()
{
    setTagGroup(nullptr);
    stopThread();
    if (m_serial.isOpen()) {
        m_serial.resetState();
        m_serial.close();
    }
}

void OPort::shutdown()
{
    // The thread is stopped before the lock is taken: it takes the same lock in open(), so waiting
    // for it with the lock held could hang.
    stopThread();
    QMutexLocker locker(&m_line->lock());
    if (m_serial.isOpen()) {
        m_serial.resetState();
        m_serial.close();
    }
}

void OPort::setSession(std::unique_ptr<CallSession> session)
{
    m_context.setSession(std::move(session));
}

void OPort::setClock(LinkClock *clock)
{
    m_clock = clock ? clock : &LinkClock::system();
    m_line->setClock(*m_clock);
}

int OPort::portIndexOf(const QString &name)
{
    // Takes the first run of digits: COM12 gives 11, while COM0, a name without digits or a number
    // too large for an int gives -1.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\d+")).match(name);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int n = match.captured().toInt(&ok);
    return ok && n >= 1 ? n - 1 : -1;
}

void OPort::assignJob(quint32 id)
{
    open();
    // The account is set before the job flag, so that a thread that sees a job finds its account
    // too.
    m_context.setAccountId(id);
    m_context.setJob(true);
    m_context.wake();
}

void OPort::stopThread()
{
    // The flag goes down before the wake, or the thread could wake, find it still up and go back
    // to waiting.
    m_context.setThreadRunning(false);
    if (!m_thread)
        return;
    m_context.wake();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

bool OPort::open()
{
    QMutexLocker locker(&m_line->lock());
    m_openDone = true;
    const PortSettings s = settings();
    if (!m_serial.isOpen()) {
        const int index = portIndexOf(name());
        if (index < 0) {
            qCWarning(lcLink).noquote() << logName() << "names no serial port";
            return false;
        }
        if (!m_serial.open(index)) {
            qCWarning(lcLink).noquote() << logName() << m_serial.errorString();
            return false;
        }
        setNeedsInit(true);
        if (!m_thread) {
            m_context.setThreadRunning(true);
            // Lowered before the thread starts, so that PortThread() waits until this opening has
            // dealt with the modem; every way out from here on raises it again.
            m_openDone = false;
            m_thread = QThread::create([this] { PortThread(); });
            m_thread->setObjectName(QStringLiteral("port ") + name());
            m_thread->start(QThread::HighestPriority);
        }
    }
    if (!m_serial.setLineSettings(s.baudCode, s.parityCode, s.dataBitsCode, s.stopBitsCode)) {
        qCWarning(lcLink).noquote() << logName() << m_serial.errorString();
        m_openDone = true;
        return false;
    }
    if (!needsInit()) {
        m_openDone = true;
        return true;
    }
    if (!s.initializationString.isEmpty())
        m_modem.setInitString(s.initializationString.toLatin1());
    m_modemControl.InitModem();
    m_status.ResetTags();
    m_modem.applyPortOption(0);
    // Only this option decides the outcome: when it is not taken, the init mark stays set and the
    // next open() goes through the initialisation again.
    const bool optionsTook = m_modem.applyPortOption(36);
    m_openDone = true;
    if (!optionsTook)
        return false;
    setNeedsInit(false);
    return true;
}

void OPort::PortThread()
{
    for (int i = 0; i < kOpenWaitPolls && m_context.isThreadRunning() && !m_openDone; ++i)
        m_context.waitOnStopEvent(kOpenWaitPause);
    if (!m_openDone)
        m_context.setThreadRunning(false);
    // A database server that is away when the port starts does not end the
    // port for the life of the program: it tries again every cycle, and the
    // scheduler gives it jobs once it is connected.
    if (m_context.isThreadRunning() && !m_context.isDatabaseConnected())
        m_context.openConnection();
    m_status.ResetTags();
    while (m_context.isThreadRunning()) {
        if (!m_context.isDatabaseConnected())
            m_context.openConnection();
        if (m_modemControl.isModemReady()) {
            open();
            m_context.session().CallIn(*this);
        } else {
            if (!m_serial.isOpen()) {
                open();
            } else {
                QMutexLocker locker(&m_line->lock());
                m_serial.resetState();
                const QString device = m_serial.deviceName();
                if (m_serial.close() && m_serial.openDevice(device)) {
                    setNeedsInit(true);
                    open();
                }
            }
            // Without a ready modem the job cannot be dialled, so it is given back instead of
            // waiting on this port.
            if (!m_modemControl.isModemReady() && m_context.hasJob())
                m_jobCompletion.ReleaseJob();
            m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Off Line"));
            m_modemControl.PollRing();
        }
        if (m_context.hasJob() && m_context.isThreadRunning()) {
            m_context.session().CallOut(*this);
            if (!m_context.isThreadRunning())
                break;
            m_modemControl.PollRing();
            m_status.ResetTags();
        } else {
            m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Off Line"));
        }
        if (m_context.isThreadRunning())
            m_context.waitOnStopEvent(kPortCycle);
    }
    // The connection belongs to this thread, so it is closed here.
    m_context.closeConnection();
}
