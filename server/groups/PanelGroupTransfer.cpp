/*
 * Runs the steps of a panel transfer on one worker thread, one command at a time. A Start method
 * stores its input, startCommand() publishes the command, and waitDone() reports its end.
 * BuildList creates the selected groups, BuildNext asks them in turn for batches, and ParseReplies
 * hands the replies to the group asked last. The groups share a list of queued SQL, which
 * UpdateDatabase runs in one transaction. The setup, the working list and the groups have no lock
 * of their own, so callers must leave them alone while a command runs.
 */
#include "PanelGroupTransfer.h"

#include "GroupsLogging.h"
#include "ReplySplitter.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"
#include "server/link/PortLog.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <typeinfo>

namespace
{

// The tables whose rows the panel's groups add in bulk, and the name of the
// writer each belongs to: a failure to reach one of them names that writer
// in the log.
QString recordWriterOf(const QString &sql)
{
    static const QList<std::pair<QString, QString>> writers = {
        { QStringLiteral("tblEventReportingMask"), QStringLiteral("ProcessEventQueries") },
        { QStringLiteral("tblAction"), QStringLiteral("ProcessActionQueries") },
        { QStringLiteral("tblEventAlarmPriority"), QStringLiteral("ProcessAlarmQueries") },
        { QStringLiteral("tblMenuOutputControl"), QStringLiteral("ProcessMenuQueries") },
        { QStringLiteral("tblSchedule"), QStringLiteral("ProcessScheduleQueries") },
        { QStringLiteral("tblOutputStatement"), QStringLiteral("ProcessOutQueries") },
        { QStringLiteral("tblOutputConditions"), QStringLiteral("ProcessOutQueries") },
    };
    // Inserts are the only statements that match; for a delete on the same table the name is
    // empty, and the caller logs its general text.
    for (const auto &[table, writer] : writers) {
        if (sql.startsWith(QStringLiteral("INSERT INTO ") + TableCatalog::quoted(table) + QLatin1Char(' ')))
            return writer;
    }
    return {};
}

} // namespace

PanelGroupTransfer::PanelGroupTransfer()
    : PanelGroupTransfer(TransferVariant::Base)
{
}

PanelGroupTransfer::PanelGroupTransfer(TransferVariant variant)
    : m_variant(variant)
{
    // The worker lives from construction on and sleeps while there is no command, so Attach() must
    // come before the first command that reads the setup.
    m_worker = QThread::create([this] { WorkerThread(); });
    m_worker->start(QThread::HighestPriority);
}

PanelGroupTransfer::~PanelGroupTransfer()
{
    {
        // The flag changes under m_wakeLock so that the worker cannot test it, miss this wake and
        // sleep for good. A command in progress still runs to its end, and wait() returns after
        // that.
        QMutexLocker locker(&m_wakeLock);
        m_running.store(false);
        m_wake.wakeAll();
    }
    m_worker->wait();
    delete m_worker;
    m_groups.clear();
}

void PanelGroupTransfer::Attach(const GroupTransferSetup &setup)
{
    m_setup = setup;
}

void PanelGroupTransfer::Log(const QString &text) const
{
    PortLog::instance()->log(m_setup.accountId, m_setup.portName, text);
}

bool PanelGroupTransfer::startCommand(Command command)
{
    QMutexLocker locker(&m_wakeLock);
    if (m_command.load() != Idle)
        return false;
    // The worker also reads the command without the lock, so the command is stored last: done and
    // progress must already be reset when it begins.
    m_done.store(false);
    if (command == UpdateDatabase)
        m_progress.store(0);
    m_command.store(command);
    m_wake.wakeAll();
    return true;
}

bool PanelGroupTransfer::Start(int direction)
{
    // The worker uses the direction during a command, so it changes only while Idle is seen;
    // startCommand() repeats the test under the lock.
    if (m_command.load() != Idle)
        return false;
    m_direction = direction;
    return startCommand(BuildList);
}

bool PanelGroupTransfer::StartParseReplies(QList<QByteArray> *replies)
{
    if (m_command.load() != Idle || !m_current || !replies)
        return false;
    // Only the pointer is kept, so the caller's list must outlive the command. Replies are
    // accepted only while there is a current group to parse them.
    m_working = replies;
    return startCommand(ParseReplies);
}

bool PanelGroupTransfer::StartBuildNext(QList<QByteArray> *batches)
{
    if (!batches || m_command.load() != Idle)
        return false;
    m_working = batches;
    return startCommand(BuildNext);
}

bool PanelGroupTransfer::StartDatabaseUpdate()
{
    return startCommand(UpdateDatabase);
}

bool PanelGroupTransfer::waitDone(int milliseconds)
{
    QMutexLocker locker(&m_wakeLock);
    // Zero or less makes this a poll. Otherwise there is a single wait, which can end early, so
    // the answer comes from the flag and not from the wake.
    if (!m_done.load() && milliseconds > 0)
        m_finished.wait(&m_wakeLock, QDeadlineTimer(milliseconds));
    return m_done.load();
}

void PanelGroupTransfer::WorkerThread()
{
    while (m_running.load()) {
        const int command = m_command.load();
        if (command != Idle) {
            perform(Command(command));
            // Idle and done change together under the lock, so a caller that has seen waitDone()
            // return true can start the next command at once.
            QMutexLocker locker(&m_wakeLock);
            m_command.store(Idle);
            m_done.store(true);
            m_finished.wakeAll();
        }
        QMutexLocker locker(&m_wakeLock);
        // Tested again under the lock: a command or a stop that arrived since the last test has
        // already sent its wake and would otherwise be slept through.
        if (m_running.load() && m_command.load() == Idle)
            m_wake.wait(&m_wakeLock);
    }
    // The groups go before the connection, since they can hold open record sets on it.
    m_groups.clear();
    m_workerConnection.close();
}

void PanelGroupTransfer::perform(Command command)
{
    try {
        switch (command) {
        case BuildList:
            // The previous direction's groups go first; they were made here.
            m_current = nullptr;
            // m_current and m_historyGroup point into m_groups, so both are reset before the
            // groups are destroyed.
            m_historyGroup = nullptr;
            m_historyFlag = false;
            m_groups.clear();
            m_position = 0;
            m_status.store(Success);
            BuildGroupList();
            m_position = 0;
            break;
        case ParseReplies:
            SplitReplies();
            break;
        case BuildNext:
            BuildNextBatches();
            break;
        case UpdateDatabase:
            WriteDatabase();
            break;
        default:
            break;
        }
    } catch (const std::exception &error) {
        // An exception leaving the thread function would end the process, so it becomes a status
        // here. After a failed database command the queue is emptied too, so that the next one
        // does not run its statements.
        qCWarning(lcGroups) << "group command" << int(command) << "failed:" << error.what();
        m_status.store(command == UpdateDatabase ? DatabaseFailed : StepFailed);
        if (command == UpdateDatabase && m_setup.queuedSql)
            m_setup.queuedSql->clear();
    }
}

DbConnection &PanelGroupTransfer::workerConnection()
{
    // Qt ties a database connection to the thread that created it, so the worker opens its own
    // from the caller's connection details on first use. While the caller's connection is closed
    // and none was opened before, the result is a closed connection, which users must check.
    if (!m_workerConnection.isOpen() && m_setup.connection.isOpen())
        m_workerConnection = DbConnection::open(m_setup.connection.info(), DbConnection::MustExist);
    return m_workerConnection;
}

void PanelGroupTransfer::AttachGroup(DataGroup &group)
{
    DataGroupContext context;
    context.connection = workerConnection();
    context.accountId = m_setup.accountId;
    context.limits = m_setup.limits;
    context.queuedSql = m_setup.queuedSql;
    context.replyLimit = m_setup.replyLimit;
    context.requestLimit = m_setup.requestLimit;
    context.portName = m_setup.portName;
    group.Attach(context);
}

bool PanelGroupTransfer::IsGroupSelected(int direction, const QString &column) const
{
    if (!m_setup.jobRow)
        return false;
    const QVariant value = m_setup.jobRow->value(column);
    bool ok = false;
    const int mode = value.isNull() ? 0 : int(qint16(value.toInt(&ok)));
    // A null or non-numeric mode is an error, not a default: the exception ends the building of
    // the list, and perform() reports StepFailed.
    if (value.isNull() || !ok)
        throw DbError(DbErrorClass::Other, QStringLiteral("transfer mode %1 cannot be read").arg(column));
    const int site = m_setup.siteLoadRequest;
    const int preference = m_setup.loadConflictPreference;
    // With mode 0 and site 1, preference 1 selects the upload and preference 2 the download
    // instead. With mode 1 and site 2, preference 1 selects the download and preference 2 the
    // upload. With site 0 the mode alone decides.
    if (direction == Upload)
        return (mode == 0 && (site != 1 || preference == 1)) || (site == 2 && preference == 2);
    if (direction == Download)
        return (mode == 1 && (site != 2 || preference == 1)) || (site == 1 && preference == 2);
    return false;
}

void PanelGroupTransfer::BuildGroupList()
{
    for (const GroupListStep &step : GroupCatalog::steps()) {
        // Flag steps belong to the Commands direction alone, all other steps to the remaining
        // directions.
        if (step.selection == GroupListStep::Selection::Flag ? m_direction != Commands
                                                             : m_direction == Commands)
            continue;
        // A step that adds nothing for this panel's revision and direction
        // (the LEDs below 1.6, the history in a download) does not read its
        // column: imported jobs may leave such columns empty.
        GroupVector added = step.make(m_variant, m_direction);
        if (added.empty())
            continue;
        bool selected = false;
        if (step.selection == GroupListStep::Selection::Flag)
            selected = m_setup.jobRow && m_setup.jobRow->value(step.jobColumn).toInt() != 0;
        else
            selected = IsGroupSelected(m_direction, step.jobColumn);
        if (!selected)
            continue;
        // Remembers the step's last group so that BuildNextBatches() can return to it after the
        // list is used up. The pointer stays good when the owning pointer moves into m_groups,
        // because the group itself stays where it is.
        if (step.continuesUpload && m_direction == Upload) {
            m_historyGroup = added.back().get();
            m_historyFlag = true;
        }
        for (DataGroupPtr &group : added) {
            AttachGroup(*group);
            m_groups.push_back(std::move(group));
        }
    }
}

QStringList PanelGroupTransfer::groupNames() const
{
    QStringList names;
    for (const DataGroupPtr &group : m_groups) {
        const DataGroup &g = *group;
        // GCC and Clang put the length before a plain class name, as in "8LedGroup"; the pattern
        // strips that number.
        names << QString::fromLatin1(typeid(g).name()).remove(QRegularExpression(QStringLiteral("^[0-9]+")));
    }
    return names;
}

void PanelGroupTransfer::BuildNextBatches()
{
    m_working->clear();
    m_status.store(Success);
    DataGroup *asked = nullptr;
    const auto build = [&](DataGroup &group) {
        asked = &group;
        bool ok = false;
        switch (m_direction) {
        case Upload:
            ok = group.BuildUploadRequests(*m_working);
            break;
        case Download:
            ok = group.BuildDownload(*m_working);
            break;
        default:
            ok = group.BuildCommands(*m_working);
            break;
        }
        if (!ok)
            m_status.store(StepFailed);
    };
    // Groups without a batch are passed over until one delivers. m_position already points past
    // the group just asked, so the next BuildNext goes on with its successor. A StepFailed set by
    // one group stays, even if a later group succeeds.
    while (m_working->isEmpty() && m_position < m_groups.size())
        build(*m_groups[m_position++]);
    // Once the list is used up, the remembered group is asked again at each call until it adds
    // nothing; that clears the flag and ends the sequence.
    if (m_historyFlag && m_position >= m_groups.size() && m_working->isEmpty() && m_historyGroup) {
        build(*m_historyGroup);
        if (m_working->isEmpty())
            m_historyFlag = false;
    }
    // The coming replies belong to the last group asked. If none was asked this becomes null, and
    // StartParseReplies() then refuses to start.
    m_current = asked;
}

void PanelGroupTransfer::SplitReplies()
{
    m_status.store(Success);
    std::vector<UploadRecord> records;
    // clear() keeps this capacity, so the vector does not allocate again for each slice.
    records.reserve(kRecordsPerSlice);
    for (const QByteArray &body : std::as_const(*m_working)) {
        if (m_status.load() != Success)
            break;
        records.clear();
        bool parsed = true;
        const ReplySplitter::Result split = ReplySplitter::split(body, [&](const UploadRecord &record) {
            records.push_back(record);
            // Passing records on in slices bounds the memory held here, however many records a
            // body contains.
            if (int(records.size()) == kRecordsPerSlice) {
                parsed = m_current->ParseReplies(records.data(), int(records.size()));
                records.clear();
            }
            return parsed;
        });
        if (!split.ok) {
            // What follows a broken element cannot be trusted: the rest of
            // the body is not parsed and the group's step fails.
            qCWarning(lcGroups) << "bad reply element at" << split.errorOffset << ":" << split.errorString;
            Log(QStringLiteral("Bad message from panel - upload."));
            m_status.store(StepFailed);
            break;
        }
        // What is left after the last full slice is parsed only if the slices before it succeeded.
        if (parsed && !records.empty())
            parsed = m_current->ParseReplies(records.data(), int(records.size()));
        if (!parsed) {
            m_status.store(StepFailed);
            break;
        }
    }
}

// Runs the whole queue in one transaction. The result 3 means the database was locked, the one
// case WriteDatabase() tries again; the list is left unchanged so that it can be run again from
// its start.
int PanelGroupTransfer::RunPendingSql()
{
    const QueuedSqlList &list = *m_setup.queuedSql;
    DbConnection &db = workerConnection();
    if (!db.isOpen())
        return DatabaseFailed;
    const int total = int(list.size());
    try {
        db.beginTransaction();
    } catch (const DbError &error) {
        qCWarning(lcGroups) << "cannot begin the database step:" << error.text();
        return error.errorClass() == DbErrorClass::Locked ? 3 : DatabaseFailed;
    }
    // Names the statement in progress for the log. It is null again once all have run, so a
    // failing commit is not blamed on the last insert.
    const QueuedStatement *current = nullptr;
    try {
        // A call queues many rows of few kinds: each distinct statement is
        // prepared once and run again with the next row's values.
        QHash<QString, QSqlQuery> prepared;
        int written = 0;
        for (const QueuedStatement &statement : list) {
            current = &statement;
            auto query = prepared.find(statement.sql);
            if (query == prepared.end()) {
                query = prepared.insert(statement.sql, QSqlQuery(db.database()));
                query->setForwardOnly(true);
                if (!query->prepare(statement.sql))
                    throw db.classify(query->lastError(), statement.sql);
            }
            for (qsizetype i = 0; i < statement.values.size(); ++i)
                query->bindValue(int(i), DbConnection::bindable(statement.values.at(i)));
            if (!query->exec())
                throw db.classify(query->lastError(), statement.sql);
            ++written;
            // Three statements give 33, 66 and 100. The division is sound because the loop body
            // runs only when the list has entries.
            m_progress.store(written * 100 / total);
        }
        // Destroys the queries before the commit, so that no prepared statement is still active on
        // the connection.
        prepared.clear();
        current = nullptr;
        // The hook runs inside the transaction: a DbError thrown from it rolls back everything
        // written above.
        if (m_setup.beforeCommit)
            m_setup.beforeCommit();
        db.commit();
    } catch (const DbError &error) {
        // The prepared queries are already gone when control gets here. Undoing the partial run
        // lets a retry insert the same rows without meeting its own earlier ones.
        if (db.inTransaction())
            db.rollback();
        if (error.errorClass() == DbErrorClass::Locked)
            return 3;
        qCWarning(lcGroups) << "database step failed:" << error.text();
        const QString writer = current ? recordWriterOf(current->sql) : QString();
        if (error.errorClass() == DbErrorClass::MissingTable && !writer.isEmpty())
            Log(QStringLiteral("Error Creating Record Instance in ") + writer);
        else
            Log(QStringLiteral("Error in Updating Database"));
        return DatabaseFailed;
    }
    return Success;
}

void PanelGroupTransfer::WriteDatabase()
{
    int result = Success;
    if (m_setup.queuedSql && !m_setup.queuedSql->isEmpty()) {
        for (int attempt = 1; attempt <= kDatabaseAttempts; ++attempt) {
            result = RunPendingSql();
            if (result != 3)
                break;
            // The locked attempt was undone as a whole, so progress starts over.
            m_progress.store(0);
            if (attempt == kDatabaseAttempts)
                break;
            // The pause waits on the worker's wake condition instead of sleeping, so that the
            // destructor can cut it short; m_running is tested before and after for the same
            // reason.
            QMutexLocker locker(&m_wakeLock);
            if (m_running.load())
                m_wake.wait(&m_wakeLock, QDeadlineTimer(m_retryPauseMs));
            if (!m_running.load())
                break;
        }
    }
    // With no queue or an empty one, result still has its initial Success, so having nothing to
    // write counts as done.
    if (result == Success) {
        m_progress.store(100);
        m_status.store(Success);
    } else {
        Log(QStringLiteral("Error in Updating Database"));
        m_status.store(DatabaseFailed);
    }
    // The queue is emptied after a failure as well, so these statements cannot run again with a
    // later update.
    if (m_setup.queuedSql)
        m_setup.queuedSql->clear();
}

// True covers both a conflict and a check that could not be made. This uses the caller's
// connection, not the worker's, so it belongs on the thread that owns that connection.
bool PanelGroupTransfer::CheckAccessCodeLength()
{
    const TableDef *system = TableCatalog::table(QStringLiteral("tblSystem"));
    try {
        if (!m_setup.connection.isOpen())
            throw DbError(DbErrorClass::Other, QStringLiteral("no connection"));
        const QVariant length = m_setup.connection.scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(system->quotedColumn(QStringLiteral("AccessCodeLength")),
                    TableCatalog::quoted(system->name), system->quotedColumn(QStringLiteral("AccountId"))),
            { QVariant(qint64(m_setup.accountId)) });
        if (!length.isValid()) {
            Log(QStringLiteral("Found No Data in tblSystem Table For Current Account"));
            return true;
        }
        // Without limits the panel's length counts as 0, and a nonzero stored length then differs.
        const int panelLength = m_setup.limits ? m_setup.limits->word(PanelLimits::AccessCodeLength) : 0;
        if (quint16(length.toInt()) == panelLength)
            return false;
        // Different lengths are accepted when both transfer modes are equal; without a job row
        // this exception does not apply.
        if (m_setup.jobRow
            && qint16(m_setup.jobRow->value(QStringLiteral("PanelTransferMode")).toInt())
                == qint16(m_setup.jobRow->value(QStringLiteral("AccessCodeTransferMode")).toInt()))
            return false;
        Log(QStringLiteral(
            "An access code length conflict exist between panel and downloader for specified job."));
        return true;
    } catch (const DbError &error) {
        qCWarning(lcGroups) << "access-code length check failed:" << error.text();
        Log(QStringLiteral("Error in Opening a Table in Database"));
        return true;
    }
}

QString PanelGroupTransfer::GetCurrentTitle() const
{
    // BuildList and BuildNext change m_current on the worker, so the title is meaningful between
    // commands. With no group it is a single space, not an empty text.
    if (!m_current)
        return QStringLiteral(" ");
    switch (m_direction) {
    case Upload:
        return m_current->GetUploadTitle();
    case Download:
        return m_current->GetDownloadTitle();
    case Commands:
        return m_current->GetCommandTitle();
    default:
        return QStringLiteral(" ");
    }
}
