/*
 * Runs the single exchanges of a panel call and turns their outcomes into a StepResult that tells
 * the caller whether to go on. An exchange builds a frame, passes it to the line's Transact and
 * reads the reply from the same object. Where a step uses the reply, it tests validity first, then
 * a goodbye, and reads the bytes last. What is learnt goes into the shared call state, partly as
 * statements appended to queuedSql instead of being run at once. The dealer code and the limits
 * are requested only after block mode was granted.
 */
#include "PanelSteps.h"

#include "CallState.h"
#include "JobCompletion.h"
#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "ModemControl.h"
#include "PanelLine.h"
#include "PortContext.h"
#include "PortStatus.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"

#include <QSettings>

using namespace LinkTimeouts;

namespace
{

const QString kSelectSystem = QStringLiteral(R"(SELECT * FROM "tblSystem" WHERE "AccountId" = ?)");

// A field of a record set that may be absent (no row): null.
QVariant fieldOf(const std::shared_ptr<RecordSet> &row, const QString &field)
{
    return row ? row->value(field) : QVariant();
}

// A missing row, a null column and an empty text all compare alike. CheckDealerCode deals with an
// empty panel code before it compares, so a missing stored code cannot match.
QString textOrEmpty(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}
} // namespace

PanelSteps::PanelSteps(PortContext &context, PanelLine &line, PortStatus &status, CallState &call,
    JobCompletion &jobs, ModemControl &modem)
    : m_context(context)
    , m_line(line)
    , m_status(status)
    , m_call(call)
    , m_jobs(jobs)
    , m_modem(modem)
{
}

// The reply is not looked at, because the caller is ending the call whatever the panel answers.
void PanelSteps::SendGoodbye()
{
    PanelMessage goodbye;
    goodbye.BuildHostGoodbye();
    m_line.Transact(goodbye);
}

// The caller's text replaces only the status item; the log row keeps the fixed wording. The result
// tells callers that status, log and rescheduling are already done, so they pass it on without
// adding their own text.
StepResult PanelSteps::HandleGoodbye(const PanelMessage &goodbye, const QString &statusText)
{
    const QString text = QStringLiteral("Received a Goodbye From Panel");
    m_status.SetTag(OKorvelServerTag::Status, statusText.isEmpty() ? text : statusText);
    m_jobs.Log(text);
    m_line.SendNoWait();
    // The length is tested first because data() exposes the whole buffer, including bytes beyond
    // the frame. A frame of 3 bytes gives its third byte as the code; one of 2 bytes or fewer
    // gives 0.
    const uint8_t code = goodbye.length() > 2 ? goodbye.data()[2] : 0;
    m_jobs.Reschedule(code);
    return StepResult::Goodbye;
}

StepResult PanelSteps::AnswerNak()
{
    PanelMessage answer;
    answer.BuildNakAnswer();
    m_line.Transact(answer);
    // A goodbye is looked for only in a valid reply, so a garbled frame ends in Failed and does
    // not reschedule the job.
    if (!answer.IsValidReply())
        return StepResult::Failed;
    if (answer.IsGoodbye())
        return HandleGoodbye(answer);
    return StepResult::Continue;
}

void PanelSteps::EndCall(bool flag)
{
    m_line.clock().sleep(kEndCallPause);
    PanelMessage end;
    end.BuildEndSession(flag);
    m_line.Transact(end);
    // The hang-up follows whatever came back for the end-of-session frame, so a silent panel does
    // not keep the line open.
    m_modem.HangUp();
}

// The checks run from cheapest to slowest: the thread flag, the client's request, then the line. A
// stopping port therefore returns before it touches the status items or reads from the panel.
StepResult PanelSteps::CheckBetweenSteps()
{
    if (!m_context.isThreadRunning())
        return StepResult::Stopped;
    // Asking also takes the request back, so a second call would not see it; the Aborted result
    // has to be acted on by the caller.
    if (m_status.CheckAbortJob()) {
        const QString text = QStringLiteral("Received an Abort Job From Client");
        m_jobs.statusAndLog(text);
        return StepResult::Aborted;
    }
    PanelMessage message;
    m_line.ReadUnsolicited(message);
    // Anything that does not pass as a valid frame is ignored here and the call goes on. The same
    // holds for a valid frame that is neither a NAK nor a goodbye.
    if (message.IsValidReply()) {
        if (message.IsNak())
            return AnswerNak();
        if (message.IsGoodbye())
            return HandleGoodbye(message);
    }
    return StepResult::Continue;
}

QVariant PanelSteps::fallbackDownloaderCode()
{
    const QString code = QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"))
                             .value(QStringLiteral("Link/FallbackDownloaderCode"))
                             .toString();
    // An empty setting becomes null, which SendCode answers with CodeRefused without sending a
    // frame.
    return code.isEmpty() ? QVariant() : QVariant(code);
}

bool PanelSteps::CheckFolder(const RecordSet &customer)
{
    try {
        const QVariant value = customer.value(QStringLiteral("Folder"));
        // A folder that is null or not a text counts as an empty name and passes the check. The
        // names are compared without regard to case, so "template" is refused like "Template".
        const QString folder = value.typeId() == QMetaType::QString ? value.toString() : QString();
        if (folder.compare(QLatin1String("Factory Default"), Qt::CaseInsensitive) == 0) {
            m_status.SetTag(
                OKorvelServerTag::Status, QStringLiteral("Error - Account is a Factory Default."));
            m_jobs.Log(QStringLiteral("Jobs may not be performed for accounts in Factory Default Folder."));
            return false;
        }
        if (folder.compare(QLatin1String("Template"), Qt::CaseInsensitive) == 0) {
            m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Error - Account is a Template."));
            m_jobs.Log(QStringLiteral("Jobs may not be performed for accounts in Template Folder."));
            return false;
        }
        return true;
    } catch (const DbError &error) {
        // An account whose folder cannot be read is refused too, as nothing shows that a job is
        // allowed for it.
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Error: ") + error.text());
        return false;
    }
}

void PanelSteps::loadLoadingDefaults()
{
    QSqlQuery query = m_context.connection().exec(QStringLiteral(R"(SELECT * FROM "tblLoadingSysDefaults")"));
    // Without a row the call state keeps the values it had.
    if (!query.next())
        return;
    m_call.allowAutoAccountCreation = query.value(QStringLiteral("AllowAutoAccountCreation")).toInt() != 0;
    m_call.defaultLoadType = qint16(query.value(QStringLiteral("DefaultLoadType")).toInt());
    m_call.loadConflictPreference = qint16(query.value(QStringLiteral("LoadConfictPreference")).toInt());
}

// Tries up to three codes in order: the account's own, the one that worked last, then the
// fallback. Only CodeRefused leads to the next; any other result ends the search. For example,
// with a null own code and a last code the panel answers with 0x53, one frame is sent, the
// fallback is not tried and the last code is recorded again.
StepResult PanelSteps::SendDownloaderCode()
{
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Checking Down Loader Access Code"));
    StepResult result = StepResult::Stopped;
    try {
        // An account without a system row has no codes of its own: only the
        // fallback code is tried.
        std::shared_ptr<RecordSet> system = std::make_shared<RecordSet>();
        system->open(m_context.connection(), kSelectSystem, { qint64(m_context.accountId()) });
        if (system->isEOF())
            system.reset();
        result = SendCode(fieldOf(system, QStringLiteral("DownLoaderAccessCode")));
        if (result == StepResult::CodeRefused)
            result = SendCode(fieldOf(system, QStringLiteral("DLCodeLastLoad")));
        if (result == StepResult::CodeRefused)
            result = SendCode(fallbackDownloaderCode());
        // lastCodeSent is the accepted code here, since SendCode stores a code before sending it
        // and the search stops at the first success.
        if (result == StepResult::Continue)
            m_call.queuedSql.append(
                { QStringLiteral(R"(UPDATE "tblSystem" SET "DLCodeLastLoad" = ? WHERE "AccountId" = ?)"),
                    { m_call.lastCodeSent, qint64(m_context.accountId()) } });
    } catch (const DbError &error) {
        // Returns before the switch below, whose text for Aborted speaks of the panel refusing
        // sessions and would be wrong for a database error.
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot read the access codes:" << error.text();
        return StepResult::Aborted;
    }
    // CodeRefused arrives here only when none of the three codes was accepted. A goodbye falls to
    // the default because HandleGoodbye has already set the status and written the log.
    switch (result) {
    case StepResult::Stopped:
        m_jobs.Log(QStringLiteral("Panel invoked callback security."));
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Panel invoked callback security"));
        break;
    case StepResult::Failed:
        m_jobs.Log(QStringLiteral("Error checking downloader access code"));
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Error checking Downloader Access Code"));
        break;
    case StepResult::Aborted:
        m_jobs.Log(QStringLiteral("The panel is not currently allowing downloader sessions."));
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Panel disallowed session"));
        break;
    case StepResult::CodeRefused:
        m_jobs.Log(QStringLiteral("Incorrect downloader access code."));
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Wrong Downloader Access Code"));
        break;
    default:
        break;
    }
    return result;
}

StepResult PanelSteps::SendCode(const QVariant &code)
{
    // An absent code counts as refused, so the caller moves on to the next one, and lastCodeSent
    // keeps its earlier value.
    if (code.isNull())
        return StepResult::CodeRefused;
    const QString text = code.toString();
    m_call.lastCodeSent = text;
    PanelMessage reply;
    reply.BuildAccessCode(text.toLatin1());
    m_line.Transact(reply);
    if (!reply.IsValidReply())
        return StepResult::Failed;
    if (reply.IsGoodbye())
        return HandleGoodbye(reply, QStringLiteral("Received a GoodBye from panel."));
    // The third byte holds the panel's verdict: 0x51 lets the caller try another code, 0x53
    // accepts this one, and a value not listed counts as a failed exchange.
    switch (reply.ByteAt(2)) {
    case 0x50:
        return StepResult::Aborted;
    case 0x51:
        return StepResult::CodeRefused;
    // The panel will call back, so the call is closed from this side before Stopped is returned.
    // Callers must not send further frames, as the modem has been told to hang up.
    case 0x52:
        SendGoodbye();
        EndCall(false);
        try {
            m_context.connection().exec(
                QStringLiteral(R"(UPDATE "tblJob" SET "ConnectionType" = 0 WHERE "AccountId" = ?)"),
                { qint64(m_context.accountId()) });
        } catch (const DbError &error) {
            // Caught here so that the result stays Stopped; in SendDownloaderCode the same error
            // would turn it into Aborted, although the call has already been ended.
            qCWarning(lcLink).noquote()
                << m_context.logName() << "cannot make the job wait for the call:" << error.text();
        }
        return StepResult::Stopped;
    case 0x53:
        return StepResult::Continue;
    default:
        return StepResult::Failed;
    }
}

// Accepts the panel when its dealer code equals either the account's own code or the one seen at
// the last load, ignoring case: "ab12" matches "AB12". An accepted code is queued as the new last
// code; a mismatch ends in Aborted.
StepResult PanelSteps::CheckDealerCode()
{
    try {
        std::shared_ptr<RecordSet> system = std::make_shared<RecordSet>();
        system->open(m_context.connection(), kSelectSystem, { qint64(m_context.accountId()) });
        if (system->isEOF())
            system.reset();
        QByteArray code;
        const StepResult result = ReadDealerCode(code);
        if (result != StepResult::Continue)
            return result;
        const QString sql
            = QStringLiteral(R"(UPDATE "tblSystem" SET "DealerCodeLastLoad" = ? WHERE "AccountId" = ?)");
        // A panel without a dealer code is accepted, and a null of text type is queued so that the
        // stored last code is cleared.
        if (code.isEmpty()) {
            m_call.queuedSql.append(
                { sql, { QVariant(QMetaType(QMetaType::QString)), qint64(m_context.accountId()) } });
            return StepResult::Continue;
        }
        const QString panelCode = QString::fromLatin1(code);
        if (panelCode.compare(
                textOrEmpty(fieldOf(system, QStringLiteral("DealerAccessCode"))), Qt::CaseInsensitive)
                == 0
            || panelCode.compare(
                   textOrEmpty(fieldOf(system, QStringLiteral("DealerCodeLastLoad"))), Qt::CaseInsensitive)
                == 0) {
            m_call.queuedSql.append({ sql, { panelCode, qint64(m_context.accountId()) } });
            return StepResult::Continue;
        }
        m_jobs.statusAndLog(QStringLiteral("Wrong Dealer Access Code"));
        return StepResult::Aborted;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot read the dealer code:" << error.text();
        m_jobs.Log(QStringLiteral("Error in Getting Dealer Access Code From Database"));
        return StepResult::Aborted;
    }
}

StepResult PanelSteps::ReadDealerCode(QByteArray &code)
{
    // Cleared first, so that the caller does not find an old code after an early return.
    code.clear();
    const StepResult result = RequestBlockMode(true);
    if (result != StepResult::Continue)
        return result;
    m_line.clock().sleep(kStepPause);
    PanelMessage reply;
    reply.BuildDealerCodeRequest();
    m_line.Transact(reply);
    if (!reply.IsValidReply()) {
        m_jobs.statusAndLog(QStringLiteral("Bad message from panel - dealer code."));
        return StepResult::Failed;
    }
    if (reply.IsGoodbye())
        return HandleGoodbye(reply);
    if (reply.ByteAt(2) != 0) {
        m_jobs.statusAndLog(QStringLiteral("Error checking dealer code."));
        return StepResult::Aborted;
    }
    // The length word counts 4 bytes that stand before the code, and the code starts at 9 header
    // bytes + 4 = 13. A length of 10 gives 6 code bytes from position 13; 4 or less leaves the
    // code empty, which still is a success.
    const int length = reply.WordAt(3);
    if (length > 4)
        code = reply.BytesAt(13, uint32_t(length - 4));
    return StepResult::Continue;
}

StepResult PanelSteps::RequestBlockMode(bool set)
{
    PanelMessage reply;
    reply.BuildBlockModeRequest(set);
    m_line.Transact(reply);
    if (!reply.IsValidReply()) {
        m_jobs.statusAndLog(QStringLiteral("Bad message from panel - block mode."));
        return StepResult::Failed;
    }
    if (reply.IsGoodbye())
        return HandleGoodbye(reply);
    // The letter S is the one answer that grants the mode; any other value gives the job up
    // instead of marking it for another try.
    if (reply.ByteAt(2) != 'S') {
        m_jobs.statusAndLog(QStringLiteral("Error, Panel Will Not Allow Block Upload Mode"));
        return StepResult::Aborted;
    }
    return StepResult::Continue;
}

// Both sizes are needed for Continue. An invalid reply to either request falls through to the
// shared error at the end, while a goodbye returns at once and keeps its own status text.
StepResult PanelSteps::ReadBufferSizes()
{
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Getting Panel's TX and RX Buffer Sizes"));
    PanelMessage reply;
    reply.BuildSizeRequestA();
    m_line.Transact(reply);
    if (reply.IsValidReply() && reply.IsGoodbye())
        return HandleGoodbye(reply);
    if (reply.IsValidReply()) {
        m_call.bufferSizeA = reply.WordAt(2);
        m_line.clock().sleep(kStepPause);
        reply.BuildSizeRequestB();
        m_line.Transact(reply);
        if (reply.IsValidReply() && reply.IsGoodbye())
            return HandleGoodbye(reply);
        if (reply.IsValidReply()) {
            m_call.bufferSizeB = reply.WordAt(2);
            return StepResult::Continue;
        }
    }
    m_jobs.statusAndLog(QStringLiteral("Error in getting panel buffer sizes."));
    return StepResult::Failed;
}

// Walks the reply's records one after another. A record has its kind at offset 0, its id at 1, its
// length at 3 and its value from 4 on, so it takes 5 bytes with a one-byte value and 6 with a
// word.
StepResult PanelSteps::readLimits(bool revision16)
{
    StepResult result = RequestBlockMode(true);
    if (result != StepResult::Continue)
        return result;
    m_line.clock().sleep(kStepPause);
    PanelMessage reply;
    if (revision16)
        reply.BuildLimitsRequest16();
    else
        reply.BuildLimitsRequest();
    m_line.Transact(reply);
    if (!reply.IsValidReply()) {
        result = StepResult::Failed;
    } else if (reply.IsGoodbye()) {
        return HandleGoodbye(reply);
    } else if (reply.ByteAt(2) != 0) {
        result = StepResult::Aborted;
    } else {
        const uint32_t bodyLength = reply.WordAt(3);
        uint32_t position = PanelMessage::kPanelHeader;
        for (uint32_t used = 0; used < bodyLength;) {
            const uint8_t kind = reply.ByteAt(position);
            const uint8_t id = reply.ByteAt(position + 1);
            const uint8_t length = reply.ByteAt(position + 3);
            bool wide = length != 1;
            int word = -1;
            // Ids 1 to 13 map to words 0 to 12, the same order as the column list below: id 1
            // fills AccessCodeCount and id 13 fills BuddyCount.
            if (kind == 0x30 && id >= 1 && id <= 13) {
                word = id - 1;
            } else if (kind == 0x30 && revision16) {
                word = PanelLimits::Leds;
                wide = true;
            } else if (kind == 0x2F && id == 3) {
                word = PanelLimits::HistoryPointer;
            } else if (kind == 0x2F && id == 24) {
                word = PanelLimits::AccessCodeLength;
            } else {
                // The size of an unknown record is not known, so the walk cannot go past it and
                // stops.
                result = StepResult::Aborted;
                break;
            }
            m_call.limits.words[size_t(word)]
                = wide ? reply.WordAt(position + 4) : reply.ByteAt(position + 4);
            // Position and count must advance together. With a body of 11 bytes, a one-byte record
            // brings the count to 5 and a word record to 11, which ends the loop.
            const uint32_t step = wide ? 6 : 5;
            position += step;
            used += step;
        }
        // The order is fixed by the word indexes; moving a name would store a limit in another
        // column. The history pointer and the access code length have no column here and stay in
        // the call state.
        static const char *const columns[] = { "AccessCodeCount", "SensorCount", "TrannelModuleCount",
            "EventCount", "PartitionCount", "ScheduleCount", "ProgrammableOutputStatementCount",
            "HolidayListCount", "HolidaysPerListCount", "TrannelTextIdCount", "TrannelPortCount",
            "DockettCount", "BuddyCount" };
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < 13; ++i) {
            sets << QStringLiteral("\"%1\" = ?").arg(QLatin1String(columns[i]));
            values << int(m_call.limits.words[size_t(i)]);
        }
        if (revision16) {
            sets << QStringLiteral("\"LEDCount\" = ?");
            values << int(m_call.limits.word(PanelLimits::Leds));
        }
        // The account id must come last, since its placeholder follows those of the SET list.
        values << qint64(m_context.accountId());
        m_call.queuedSql.append({ QStringLiteral("UPDATE \"tblSystem\" SET %1 WHERE \"AccountId\" = ?")
                                      .arg(sets.join(QStringLiteral(", "))),
            values });
    }
    if (result == StepResult::Continue)
        return StepResult::Continue;
    m_jobs.statusAndLog(QStringLiteral("Bad message from panel - limits."));
    return result;
}
