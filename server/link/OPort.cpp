#include "OPort.h"

#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "PortLog.h"
#include "platform/db/DbError.h"
#include "server/core/CDoc.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

using namespace LinkTimeouts;

OPort::OPort(const QString &name)
    : OPortBase(name)
    , m_status(*this)
    , m_modem(m_serial)
    , m_clock(&LinkClock::system())
    , m_line(std::make_unique<PanelLine>(m_serial, *m_clock))
    , m_session(std::make_unique<CallSession>())
    , m_jobCompletion(*this, m_status, m_call)
    , m_modemControl(*this, *m_line, m_modem, m_status, m_jobCompletion)
    , m_callIn(*this, *m_line, m_status, m_call, m_jobCompletion, m_modemControl)
    , m_callOut(*this, *m_line, m_status, m_call, m_jobCompletion, m_modemControl)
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
    stopThread();
    QMutexLocker locker(&m_line->lock());
    if (m_serial.isOpen()) {
        m_serial.resetState();
        m_serial.close();
    }
}

void OPort::setSession(std::unique_ptr<CallSession> session)
{
    m_session = session ? std::move(session) : std::make_unique<CallSession>();
}

void OPort::setClock(LinkClock *clock)
{
    m_clock = clock ? clock : &LinkClock::system();
    m_line->setClock(*m_clock);
}

int OPort::portIndexOf(const QString &name)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\d+")).match(name);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int n = match.captured().toInt(&ok);
    return ok && n >= 1 ? n - 1 : -1;
}

void OPort::wake()
{
    QMutexLocker locker(&m_stopLock);
    m_stopSignalled = true;
    m_stopEvent.wakeAll();
}

void OPort::waitOnStopEvent(int milliseconds)
{
    QMutexLocker locker(&m_stopLock);
    if (!m_stopSignalled)
        m_stopEvent.wait(&m_stopLock, milliseconds);
    m_stopSignalled = false; // an auto-reset event
}

void OPort::stopThread()
{
    m_threadRunning = false;
    if (!m_thread)
        return;
    wake();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

bool OPort::Open()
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
            m_threadRunning = true;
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
    const bool optionsTook = m_modem.applyPortOption(36);
    m_openDone = true;
    if (!optionsTook)
        return false;
    setNeedsInit(false);
    return true;
}

void OPort::PortThread()
{
    for (int i = 0; i < kOpenWaitPolls && m_threadRunning && !m_openDone; ++i)
        waitOnStopEvent(kOpenWaitPause);
    if (!m_openDone)
        m_threadRunning = false;
    if (m_threadRunning && !m_databaseConnected && !OpenConnection())
        m_threadRunning = false;
    m_status.ResetTags();
    while (m_threadRunning) {
        if (m_modemControl.isModemReady()) {
            Open();
            m_session->CallIn(*this);
        } else {
            if (!m_serial.isOpen()) {
                Open();
            } else {
                QMutexLocker locker(&m_line->lock());
                m_serial.resetState();
                const QString device = m_serial.deviceName();
                if (m_serial.close() && m_serial.openDevice(device)) {
                    setNeedsInit(true);
                    Open();
                }
            }
            if (!m_modemControl.isModemReady() && m_jobFlag)
                ReleaseJob();
            m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Off Line"));
            m_modemControl.PollRing();
        }
        if (m_jobFlag && m_threadRunning) {
            m_session->CallOut(*this);
            if (!m_threadRunning)
                break;
            m_modemControl.PollRing();
            m_status.ResetTags();
        } else {
            m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Off Line"));
        }
        if (m_threadRunning)
            waitOnStopEvent(kPortCycle);
    }
    // The connection belongs to this thread, so it is closed here.
    m_connection.close();
    m_connection = DbConnection();
    m_databaseConnected = false;
}

bool OPort::OpenConnection()
{
    m_connection = DbConnection();
    m_databaseConnected = false;
    try {
        m_connection = DbConnection::open(CDoc::connectionInfo(), DbConnection::MustExist);
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << logName() << "cannot open its database connection:" << error.text();
        return false;
    }
    m_databaseConnected = true;
    return true;
}

void OPort::SendGoodbye()
{
    PanelMessage goodbye;
    goodbye.BuildHostGoodbye();
    m_line->Transact(goodbye);
}

StepResult OPort::HandleGoodbye(const PanelMessage &goodbye, const QString &statusText)
{
    const QString text = QStringLiteral("Received a Goodbye From Panel");
    m_status.SetTag(OKorvelServerTag::Status, statusText.isEmpty() ? text : statusText);
    m_jobCompletion.Log(text);
    m_line->SendNoWait();
    const uint8_t code = goodbye.length() > 2 ? goodbye.data()[2] : 0;
    m_session->Reschedule(*this, code);
    return StepResult::Goodbye;
}

StepResult OPort::AnswerNak()
{
    PanelMessage answer;
    answer.BuildNakAnswer();
    m_line->Transact(answer);
    if (!answer.IsValidReply())
        return StepResult::Failed;
    if (answer.IsGoodbye())
        return HandleGoodbye(answer);
    return StepResult::Continue;
}

void OPort::EndCall(bool flag)
{
    m_clock->sleep(kEndCallPause);
    PanelMessage end;
    end.BuildEndSession(flag);
    m_line->Transact(end);
    m_modemControl.HangUp();
}

StepResult OPort::CheckBetweenSteps()
{
    if (!m_threadRunning)
        return StepResult::Stopped;
    if (m_status.CheckAbortJob()) {
        const QString text = QStringLiteral("Received an Abort Job From Client");
        m_jobCompletion.statusAndLog(text);
        return StepResult::Aborted;
    }
    PanelMessage message;
    m_line->ReadUnsolicited(message);
    if (message.IsValidReply()) {
        if (message.IsNak())
            return AnswerNak();
        if (message.IsGoodbye())
            return HandleGoodbye(message);
    }
    return StepResult::Continue;
}

void OPort::ReleaseJob()
{
    m_session->ReleaseJob(*this);
}

void OPort::DeleteJob()
{
    m_session->DeleteJob(*this);
}

void OPort::AbortJob(bool endCall)
{
    if (endCall)
        EndCall(false);
    DeleteJob();
    ReleaseJob();
    const QString text = QStringLiteral("Job aborted.");
    m_jobCompletion.statusAndLog(text);
}

void OPort::RetryOrAbort(bool endCall)
{
    --m_retries;
    if (!endCall)
        m_modemControl.HangUp();
    if (m_retries <= 0) {
        m_retries = kRetries;
        AbortJob(endCall);
    } else if (endCall) {
        EndCall(true);
    }
}
