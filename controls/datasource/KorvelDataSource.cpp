/*
 * Gives access to one account's record sets, opening them on demand, and saves or copies them as a
 * whole. The setters store the configuration, and the one that completes it opens Customer, which
 * creates the collection that the other groups need, and then System. Later requests go through
 * group(), which returns the pointer held in m_groups or opens the group; the collection owns the
 * record sets. Update and Copy shut each other out through m_busy and end in the same save(),
 * which caches to files, writes in a transaction and restores from the files on failure. Nested
 * operations share one progress display by a use count.
 */
#include "KorvelDataSource.h"

#include "PanelRecordSets.h"
#include "common/General.h"
#include "common/KorvelError.h"
#include "common/frmStatus.h"
#include "platform/base/ProgramFolder.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "schema/TableCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QScopedValueRollback>

Q_LOGGING_CATEGORY(lcDataSource, "korvel.datasource")

KORVEL_REGISTER_CLASS(KorvelDataSource);

namespace
{

[[noreturn]] void raiseReadOnly(const char *text)
{
    throw KorvelError::fromCode(KorvelDataSource::kdsErrorPropertyReadOnly, QString::fromLatin1(text));
}

// Needs the exception as it was caught: the error class is read from DbError, and any other
// exception type counts as not locked.
bool isLocked(const std::exception &error)
{
    const auto *db = dynamic_cast<const DbError *>(&error);
    return db && db->errorClass() == DbErrorClass::Locked;
}

// Returns a reference, so the empty list for a null table is static and outlives the call.
const QStringList &keyOf(const TableDef *table)
{
    static const QStringList none;
    return table ? table->primaryKey : none;
}

} // namespace

// The default wait can be replaced through setWaiter, for example by a caller that must not pause
// for a real minute.
KorvelDataSource::KorvelDataSource(QObject *parent)
    : QObject(parent)
    , m_waiter([](int seconds) { General::waitSeconds(seconds); })
{
}

KorvelDataSource::~KorvelDataSource()
{
    // The record sets go with the collection, which removes its cache files.
    m_groups.fill(nullptr);
    // The record sets were opened on the connection, so they go before it is closed. Only a
    // connection opened here from the connection string is closed; one handed in through
    // setConnection is left to the caller.
    m_recordSets.reset();
    if (m_ownConnection)
        m_connection.close();
    m_ownProgress.reset();
}

// ---- configuration -------------------------------------------------------

QVariant KorvelDataSource::accountId()
{
    // openCustomer reports failure by throwing, not by returning nullptr, so the result is used
    // unchecked.
    return Customer()->value(QStringLiteral("AccountId"));
}

void KorvelDataSource::setAccountNumber(const QString &accountNumber)
{
    if (m_opened)
        raiseReadOnly("AccountNumber property is read only after recordsets are openned.");
    m_accountNumber = accountNumber.trimmed();
    openIfReady();
}

// A connection given here takes precedence over a connection string, because openIfReady opens its
// own only while m_hasConnection is false. Clearing m_ownConnection keeps the destructor from
// closing the caller's connection.
void KorvelDataSource::setConnection(const DbConnection &connection)
{
    if (m_opened)
        raiseReadOnly("Connection Property is read only after recordsets are openned.");
    m_connection = connection;
    m_hasConnection = true;
    m_ownConnection = false;
    openIfReady();
}

void KorvelDataSource::setConnectionString(const QString &connectionString)
{
    if (m_opened)
        raiseReadOnly("ConnectionString Property is read only after recordsets are openned.");
    m_connectionString = connectionString.trimmed();
    openIfReady();
}

// Unlike the other setters this one does not try to open. It has to come before the write that
// completes the configuration, because Customer and System are checked during that write.
void KorvelDataSource::setValidate(bool validate)
{
    if (m_opened)
        raiseReadOnly("Validate Property is read only after recordsets are openned.");
    m_validate = validate;
}

// The function must be callable, since Copy invokes it without a check.
void KorvelDataSource::setWaiter(Waiter waiter)
{
    m_waiter = std::move(waiter);
}

DbConnection KorvelDataSource::openOwnConnection() const
{
    // "File Name=<data-link file>" names the connection indirectly, the way
    // the desktop programs open theirs; anything else is a connection string.
    const QStringList parts = m_connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("File Name"), Qt::CaseInsensitive) == 0) {
            // Takes everything after the first equals sign, so a path that contains one stays
            // whole: "File Name=a=b.udl" gives "a=b.udl". A relative path is then resolved against
            // the program folder and an absolute one is kept.
            const QString path = part.section(QLatin1Char('='), 1).trimmed();
            return DbConnection::openUdl(QDir(programFolder()).absoluteFilePath(path));
        }
    }
    return DbConnection::open(ConnectionInfo::parse(m_connectionString, programFolder()));
}

// Does nothing until there is an account number and either a connection or a string to open one
// from. The setters and dataMember all call it, so after a failed opening the next such call tries
// again.
void KorvelDataSource::openIfReady()
{
    if (m_opened || m_accountNumber.isEmpty() || (m_connectionString.isEmpty() && !m_hasConnection))
        return;
    // Tells a connection opened in this call from one the caller supplied; on failure only the
    // former is closed and forgotten.
    bool openedOwn = false;
    try {
        if (!m_hasConnection) {
            m_connection = openOwnConnection();
            m_hasConnection = true;
            m_ownConnection = true;
            openedOwn = true;
        }
        // Customer has to come first: it creates m_recordSets and sets the account id, and
        // openTableGroup throws without that collection. m_opened is set after both succeed, so a
        // failure leaves the configuration writable.
        Customer();
        System();
        m_opened = true;
    } catch (const std::exception &error) {
        const KorvelError cause = KorvelError::from(error);
        // Nothing of a failed opening stays held, so that a corrected
        // configuration opens afresh (a Customer group of the old account
        // number, or a connection from the old string, would be stale).
        dropGroups();
        if (openedOwn) {
            m_connection.close();
            m_connection = DbConnection();
            m_hasConnection = false;
            m_ownConnection = false;
        }
        // Errors 51, 52 and 53 raised while opening therefore reach the caller as 50, with their
        // own code and text inside the message.
        throw KorvelError::fromCode(kdsErrorDataBase,
            QStringLiteral("General database error:  ") + QString::number(cause.code()) + QLatin1Char('-')
                + cause.text());
    }
}

// Clears the plain pointers along with their owner, so group() cannot return a destroyed record
// set. Pointers that callers obtained earlier are no longer valid.
void KorvelDataSource::dropGroups()
{
    m_groups.fill(nullptr);
    m_recordSets.reset();
}

// ---- data groups ---------------------------------------------------------

RecordSet *KorvelDataSource::group(DataSourceGroup::Id id)
{
    // A failed opening leaves this slot null, so the next request tries again instead of repeating
    // the failure.
    if (RecordSet *held = m_groups.at(id))
        return held;
    const DataSourceGroup &g = DataSourceGroup::group(id);
    switch (g.source) {
    case DataSourceGroup::Source::CustomerRow:
        return openCustomer();
    case DataSourceGroup::Source::Table:
        return openTableGroup(g);
    case DataSourceGroup::Source::Selection:
        return openSelection(g);
    }
    return nullptr;
}

RecordSet *KorvelDataSource::openCustomer()
{
    const TableDef *table = TableCatalog::table(QStringLiteral("tblCustomer"));
    auto customer = std::make_unique<RecordSet>();
    try {
        // A missing connection, an unknown table and a failed query all end as error 51; the log
        // keeps the actual cause.
        if (!m_hasConnection || !table)
            throw std::runtime_error("no connection");
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                .arg(TableCatalog::quoted(table->name),
                                    TableCatalog::quoted(QStringLiteral("DownloaderAccountNumber")));
        customer->open(m_connection, sql, { m_accountNumber }, table->name, keyOf(table));
    } catch (const std::exception &error) {
        qCWarning(lcDataSource) << "opening the customer row failed:" << error.what();
        throw KorvelError::fromCode(
            kdsErrorCustomerTableMissing, QStringLiteral("The tblCustomer is missing."));
    }
    // With validation on, no row and two rows are both refused. With it off, the first row is
    // used, or account id 0 when there is none.
    if (m_validate && customer->recordCount() != 1)
        throw KorvelError::fromCode(
            kdsErrorInvalidCustomer, QStringLiteral("Invalid customer table format."));

    // Built in a local variable, so that an exception on the way leaves m_recordSets and m_groups
    // as they were.
    auto recordSets = std::make_unique<PanelRecordSets>();
    qint32 accountId = 0;
    if (customer->recordCount() > 0) {
        customer->moveFirst();
        accountId = customer->value(QStringLiteral("AccountId")).toInt();
    }
    recordSets->setAccountId(accountId);
    recordSets->setConnection(m_connection);
    // The collection becomes the parent before the smart pointer lets go, so the record set has an
    // owner throughout.
    customer->setParent(recordSets.get());
    RecordSet *held
        = recordSets->addRecordSet(customer.release(), DataSourceGroup::group(DataSourceGroup::Customer).key);
    // The collection and the Customer slot are set together here and cleared together in
    // dropGroups, so a held Customer means that the collection exists.
    m_recordSets = std::move(recordSets);
    m_groups[DataSourceGroup::Customer] = held;
    return held;
}

RecordSet *KorvelDataSource::openTableGroup(const DataSourceGroup &group)
{
    if (!m_recordSets)
        throw KorvelError(
            PanelRecordSets::NotConfigured, QStringLiteral("Connection property or AccountId not set."));
    RecordSet *recordSet = m_recordSets->add(group.table, group.key);
    // Undoes add() for a group that fails its check. The record set leaves the collection before
    // it is deleted, so the collection keeps no pointer to it.
    const auto drop = [&] {
        m_recordSets->remove(group.key);
        delete recordSet;
    };
    if (m_validate && group.id == DataSourceGroup::System && recordSet->recordCount() != 1) {
        drop();
        throw KorvelError::fromCode(kdsErrorInvalidSystem, QStringLiteral("Invalid system table format."));
    }
    // The number of partition rows must equal PartitionCount in the System row: a count of 4 with
    // 3 rows gives error 56. This may open System on the way, which can throw error 53, so the new
    // record set is dropped in that case too.
    if (m_validate && group.id == DataSourceGroup::Partition) {
        int partitionCount = -1;
        try {
            partitionCount = System()->value(QStringLiteral("PartitionCount")).toInt();
        } catch (...) {
            drop();
            throw;
        }
        if (recordSet->recordCount() != partitionCount) {
            drop();
            throw KorvelError::fromCode(
                kdsErrorInvalidPartition, QStringLiteral("Invalid partition table format."));
        }
    }
    if (!group.sort.isEmpty())
        recordSet->setSort(group.sort);
    // Entered only after the checks, so a rejected group is never served from m_groups.
    m_groups[group.id] = recordSet;
    return recordSet;
}

// Failures do not leave as exceptions here but are logged, shown and turned into nullptr, so
// callers must check the result. The message depends on the table: Phone and PhonePager share one,
// BusModules and Docketts the other.
RecordSet *KorvelDataSource::openSelection(const DataSourceGroup &group)
{
    const bool phone = group.table == QLatin1String("tblPhone");
    RecordSet *recordSet = nullptr;
    try {
        const TableDef *table = TableCatalog::table(group.table);
        if (!m_recordSets || !table)
            throw std::runtime_error("the data source is not open");
        // Names as the table spells them: quoted identifiers are case-sensitive
        // on some servers, while the groups name columns without regard to case.
        QStringList spelled;
        for (const QString &name : group.columns) {
            const ColumnDef *column = table->column(name);
            spelled.append(column ? column->name : name);
        }
        const QString columns = spelled.isEmpty() ? QStringLiteral("*") : TableCatalog::quotedList(spelled);
        // For PhonePager, identifier quoting aside, this gives SELECT * FROM tblPhone WHERE
        // AccountId = ? AND "Type" = 2. The account id is bound as a parameter; the condition is
        // inserted as text.
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4")
                                .arg(columns, TableCatalog::quoted(table->name),
                                    TableCatalog::quoted(QStringLiteral("AccountId")), group.condition);
        // Joins the collection by key only after opening and sorting succeed, so the error path
        // for those steps has just the object to delete. If the failure came earlier, the pointer
        // is null and the delete does nothing.
        recordSet = new RecordSet(m_recordSets.get());
        recordSet->open(m_connection, sql, { m_recordSets->accountId() }, table->name, keyOf(table));
        if (!group.sort.isEmpty())
            recordSet->setSort(group.sort);
        m_recordSets->addRecordSet(recordSet, group.key);
    } catch (const std::exception &error) {
        qCWarning(lcDataSource) << "opening" << group.name << "failed:" << error.what();
        delete recordSet;
        if (phone)
            General::showErrorCode(qint32(kdsErrorPhoneTable), QStringLiteral("Error accessing tblPhone."),
                General::OkExclamation);
        else
            General::showErrorCode(qint32(kdsErrorAccessoryModulesTable),
                QStringLiteral("Error accessing tblAccessoryModule."), General::OkExclamation);
        return nullptr;
    }
    m_groups[group.id] = recordSet;
    return recordSet;
}

RecordSet *KorvelDataSource::dataMember(const QString &name)
{
    // With an incomplete configuration this returns quietly, and the group request below reports
    // the problem in its own way: by exception for Customer and whole tables, by message box and
    // nullptr for selections.
    openIfReady();
    if (name.isEmpty())
        return Customer();
    const DataSourceGroup *member = DataSourceGroup::dataMember(name);
    return member ? group(member->id) : nullptr;
}

QStringList KorvelDataSource::dataMembers()
{
    return DataSourceGroup::dataMemberNames();
}

void KorvelDataSource::SelectPartition(quint8 partNumber)
{
    // Reads the slot directly instead of calling Partition(), so a group that nobody has requested
    // is not opened just to be positioned.
    RecordSet *partition = m_groups.at(DataSourceGroup::Partition);
    if (!partition)
        return;
    const QString column = QStringLiteral("PartitionNumber");
    // Searching a clone keeps the group on its row when the number is missing.
    const std::unique_ptr<RecordSet> search = partition->clone();
    if (search->find(
            [&](const RecordSet::Row &row) { return row.value(column).toInt() == partNumber; }, true))
        partition->setBookmark(search->bookmark());

    RecordSet *menu = m_groups.at(DataSourceGroup::MenuOutputControl);
    if (!menu)
        return;
    const bool onRow = !partition->isBOF() && !partition->isEOF();
    // Taken from the row Partition now stands on, not from partNumber. If 9 is asked for but
    // missing while Partition stands on 2, MenuOutputControl is searched for 2, and the two groups
    // stay in step.
    const int current = onRow ? partition->value(column).toInt() : -1;
    menu->find(
        [&](const RecordSet::Row &row) { return onRow && row.value(column).toInt() == current; }, true);
}

// ---- progress form -------------------------------------------------------

namespace
{

// The data source's own progress window, for hosts that give no interface.
class StatusFormProgress : public DataSourceProgress
{
public:
    // Removes the window even if end() was not called. After a normal end() the pointer is already
    // null and this second call does nothing.
    ~StatusFormProgress() override { end(); }
    void begin() override
    {
        m_form = new frmStatus();
        m_form->show();
        m_form->setEnableCancelButton(true);
    }
    void end() override
    {
        if (m_form) {
            m_form->hide();
            delete m_form.data();
        }
    }
    void setStatusMessage(const QString &message) override
    {
        if (m_form)
            m_form->setStatusMessage(message);
    }
    int progress() const override { return m_form ? m_form->progress() : 0; }
    void setProgress(int value) override
    {
        if (m_form)
            m_form->setProgress(value);
    }
    void setProgressMaximum(int maximum) override
    {
        if (m_form)
            m_form->setProgressMaximum(maximum);
    }
    bool userCanceledOperation() const override { return m_form && m_form->userCanceledOperation(); }

private:
    // Becomes null by itself when the form is deleted, here or elsewhere. The methods above then
    // do nothing, report progress 0 and report no cancellation.
    QPointer<frmStatus> m_form;
};

} // namespace

void KorvelDataSource::setProgressInterface(DataSourceProgress *progress)
{
    // Takes effect when the next outermost operation starts; one already running keeps the display
    // it acquired.
    m_hostProgress = progress;
}

DataSourceProgress *KorvelDataSource::AcquireStatusForm()
{
    // Only the outermost user picks the display and calls begin(). In Copy the count goes from 1
    // to 2 for each nested CopyTable or save and back to 1, so one window stays up throughout.
    // Each call needs a matching ReleaseStatusForm, on error paths as well.
    if (m_statusFormUses < 1) {
        if (m_hostProgress) {
            m_progress = m_hostProgress;
        } else {
            m_ownProgress = std::make_unique<StatusFormProgress>();
            m_progress = m_ownProgress.get();
        }
        m_progress->begin();
        m_statusFormUses = 1;
    } else {
        ++m_statusFormUses;
    }
    return m_progress;
}

void KorvelDataSource::ReleaseStatusForm()
{
    --m_statusFormUses;
    if (m_statusFormUses < 1) {
        // A release without a matching acquire would leave -1; resetting to 0 keeps the next
        // acquire working.
        m_statusFormUses = 0;
        if (m_progress)
            m_progress->end();
        m_progress = nullptr;
        m_ownProgress.reset();
    }
}

// ---- saving --------------------------------------------------------------

void KorvelDataSource::Update()
{
    // Events run while a save or copy is in progress; a second one started
    // from them would rewrite the cache files of the first (and its pending
    // changes) half way, so it is refused before it touches anything.
    if (m_busy)
        throw KorvelError::fromCode(kdsErrorDbUpdate, QStringLiteral("Unable to save changes to database."));
    // Resets the flag on return and on exception alike. save() does not test it, because Copy
    // calls save() with the flag already set.
    const QScopedValueRollback<bool> busy(m_busy, true);
    save();
}

void KorvelDataSource::save()
{
    DataSourceProgress *form = AcquireStatusForm();
    bool began = false;
    try {
        if (!m_recordSets)
            throw std::runtime_error("the data source is not open");
        // Covers the groups opened so far; those never requested have nothing to save and stay
        // closed.
        const QList<RecordSet *> recordSets = m_recordSets->recordSets();
        const QString count = QString::number(recordSets.size());
        form->setProgressMaximum(int(recordSets.size()));
        // Ends an edit in progress on each current row (a value a bound page
        // wrote) so that it is one of the pending changes cached and sent.
        for (RecordSet *recordSet : recordSets) {
            if (recordSet->recordCount() > 0)
                recordSet->move(0);
        }
        form->setProgress(0);
        form->setStatusMessage(QStringLiteral("Caching ") + count + QStringLiteral(" database table(s)."));
        m_recordSets->cache2Files();

        form->setProgress(0);
        form->setStatusMessage(QStringLiteral("Updating ") + count + QStringLiteral(" database table(s)."));
        m_connection.beginTransaction();
        // Set after the transaction has started, so the error path rolls back and restores only
        // when there is something to undo.
        began = true;
        for (RecordSet *recordSet : recordSets) {
            recordSet->updateBatch(); // every pending change, whatever the filter shows
            form->setProgress(form->progress() + 1);
            // Lets a click on Cancel arrive between record sets. The test below also follows the
            // last one, so a save can be cancelled until the commit starts.
            QCoreApplication::processEvents();
            if (form->userCanceledOperation())
                throw KorvelError(Canceled);
        }
        m_connection.commit();
    } catch (const std::exception &error) {
        const KorvelError cause = KorvelError::from(error);
        const bool locked = isLocked(error);
        qCWarning(lcDataSource) << "saving the account failed:" << cause.code() << cause.text();
        if (began) {
            try {
                m_connection.rollback();
            } catch (const std::exception &rollbackError) {
                // Logged only, so that the caller still gets the error that made the save fail.
                qCWarning(lcDataSource) << "rolling back failed:" << rollbackError.what();
            }
        }
        // Released before the restore, which can itself throw and would otherwise leave the use
        // count too high.
        ReleaseStatusForm();
        // Once the batch began, record sets already sent look saved although
        // the transaction is gone: whatever the failure, put every record set
        // back as it was cached, so that a retry saves everything. (A failure
        // before the transaction changed no record set.)
        if (began)
            m_recordSets->restoreFromCacheFiles(); // throws 31 when it cannot
        if (cause.is(Canceled))
            throw KorvelError(Canceled);
        // Kept apart from error 57 because Copy recognises this code and tries again.
        if (locked)
            throw KorvelError::fromCode(RecordsLockedCode, QStringLiteral("Update failed - records locked"));
        // A lost database server is named, so that the operator knows the
        // edits are kept and a Save once it is back sends them.
        const auto *dbError = dynamic_cast<const DbError *>(&error);
        if (dbError && dbError->errorClass() == DbErrorClass::Disconnected)
            throw KorvelError::fromCode(
                kdsErrorDbUpdate, QStringLiteral("Unable to save changes to database. ") + dbError->text());
        throw KorvelError::fromCode(kdsErrorDbUpdate, QStringLiteral("Unable to save changes to database."));
    }
    ReleaseStatusForm();
}

// ---- copying -------------------------------------------------------------

void KorvelDataSource::Copy(KorvelDataSource *objSourcePanel)
{
    if (m_busy)
        throw KorvelError::fromCode(kdserrorcopyfailed, QStringLiteral("Error copying account."));
    const QScopedValueRollback<bool> busy(m_busy, true);

    // Set directly: the destination's groups open unchecked whatever the
    // read-only rule of the configuration says.
    m_validate = false;

    // Each step can run again on its own after a locked save.
    QList<std::function<void()>> steps;
    // Queues one step per group in copy order, 22 in all, followed by the save. A retry repeats
    // only the step that failed, so rows already copied are not added twice.
    for (const DataSourceGroup::CopyStep &step : DataSourceGroup::copyOrder()) {
        steps.append([this, objSourcePanel, step] {
            if (!objSourcePanel)
                throw std::runtime_error("no source account");
            // May return nullptr for the selection groups; CopyTable turns that into an exception,
            // and the copy ends with error 62.
            RecordSet *source = objSourcePanel->group(step.id);
            RecordSet *destination = group(step.id);
            CopyTable(source, destination, step.messageName);
        });
    }
    // Calls save() and not Update(), which would refuse because m_busy is already set.
    steps.append([this] { save(); });

    DataSourceProgress *form = AcquireStatusForm();
    int retries = 0;
    for (qsizetype i = 0; i < steps.size();) {
        try {
            steps.at(i)();
            ++i;
        } catch (const std::exception &error) {
            const KorvelError cause = KorvelError::from(error);
            // The limit holds for the whole copy, not for each step: up to three waits of 60
            // seconds, after which a fourth lock ends in error 62. The index is not advanced, so
            // the loop runs the same step again.
            if (cause.code() == RecordsLockedCode && retries < 3) {
                form->setStatusMessage(QStringLiteral("Waiting for access to database."));
                m_waiter(60);
                ++retries;
                continue;
            }
            ReleaseStatusForm();
            if (cause.is(Canceled))
                throw KorvelError(Canceled);
            qCWarning(lcDataSource) << "copying the account failed:" << cause.code() << cause.text();
            throw KorvelError::fromCode(kdserrorcopyfailed, QStringLiteral("Error copying account."));
        }
    }
    ReleaseStatusForm();
}

// Appends to the rows the destination already has and leaves the source past its last row. The
// collection must exist, since the account id is read from it unchecked; within Copy, opening the
// destination group ensures that.
void KorvelDataSource::CopyTable(RecordSet *source, RecordSet *destination, const QString &name)
{
    if (!source || !destination)
        throw std::runtime_error("a group of the copy could not be opened");
    if (source->recordCount() == 0)
        return;
    source->moveFirst();
    DataSourceProgress *form = AcquireStatusForm();
    try {
        const QString rows = QString::number(source->recordCount());
        form->setProgress(0);
        form->setProgressMaximum(source->recordCount());
        form->setStatusMessage(QStringLiteral("Copying ") + rows + QStringLiteral(" records from ") + name
            + QStringLiteral(" table."));
        QCoreApplication::processEvents();
        const QVariant accountId = m_recordSets->accountId();
        while (!source->isEOF()) {
            destination->addNew();
            General::copyRecordFields(*source, *destination);
            // Comes after the field copy, so that the new row belongs to this account whatever id
            // the source row carried.
            destination->setValue(QStringLiteral("AccountId"), accountId);
            source->moveNext();
            form->setProgress(form->progress() + 1);
            if (form->userCanceledOperation())
                throw KorvelError(Canceled);
        }
    } catch (...) {
        // Gives back this level's use of the display, then rethrows the same exception, so Copy
        // can still tell a cancellation from another failure.
        ReleaseStatusForm();
        throw;
    }
    ReleaseStatusForm();
}
