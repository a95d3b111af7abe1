/*
 * Opens the one tblCustomer row of an account, can hold a lock row for it in tblCustomerLock, and
 * copies, deletes or upgrades the account. The setters, or the arguments of OpenCustomer, supply
 * number, connection and locking; OpenCustomer then connects if needed, loads the row and takes
 * the lock. The loaded row is the shared state: the lock and other dependent record sets take
 * their AccountId from it, so it must be open before them. Leaving goes the other way round, lock,
 * then row, then connection, through release(), which the destructor also calls.
 */
#include "Customer.h"

#include "CustomerUpgrade.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/ProcessIdentification.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"
#include "schema/TableCatalog.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCustomer, "korvel.accounts.customer")

namespace
{

const QString CustomerTable = QStringLiteral("tblCustomer");
const QString LockTable = QStringLiteral("tblCustomerLock");
const QString AccountIdField = QStringLiteral("AccountId");

// Only catalog names are put into the SQL text; the account number is bound to the "?" when the
// query is opened. The catalog must know tblCustomer, as its entry is used without a null test.
QString customerQuery()
{
    const TableDef *table = TableCatalog::table(CustomerTable);
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
        .arg(TableCatalog::quoted(table->name),
            table->quotedColumn(QStringLiteral("DownloaderAccountNumber")));
}

} // namespace

// The waiter is handed to LockedRetry when an account is deleted; by default it waits through
// General::waitSeconds.
Customer::Customer()
    : m_waiter([](int seconds) { General::waitSeconds(seconds); })
{
}

Customer::~Customer()
{
    // An exception leaving a destructor would end the program, so a failed unlock is only logged
    // here. Call release() directly to learn of the failure.
    try {
        release();
    } catch (const std::exception &error) {
        qCWarning(lcCustomer) << "releasing account" << m_accountNumber << "failed:" << error.what();
    }
}

void Customer::setAccountLocking(bool accountLocking)
{
    // Needs its own flag because false is a valid choice too: setting false and then true throws,
    // just like setting true twice.
    if (m_accountLockingSet)
        throw KorvelError(DlError::AccountLockingSetTwice);
    m_accountLocking = accountLocking;
    m_accountLockingSet = true;
}

void Customer::setAccountNumber(const QString &accountNumber)
{
    // An empty number counts as not set, so setting an empty string leaves the setter open for a
    // later call.
    if (!m_accountNumber.isEmpty())
        throw KorvelError(DlError::AccountNumberSetTwice);
    m_accountNumber = accountNumber;
}

void Customer::setConnection(const DbConnection &connection)
{
    // A connection given here stays the caller's: m_ownConnection is not set, so release() leaves
    // it open. The call also throws once OpenCustomer has connected by itself.
    if (m_hasConnection)
        throw KorvelError(DlError::ConnectionSetTwice);
    m_connection = connection;
    m_hasConnection = true;
}

void Customer::setConnectionString(const QString &connectionString)
{
    if (!m_connectionString.isEmpty())
        throw KorvelError(DlError::ConnectionStringSetTwice);
    m_connectionString = connectionString;
}

bool Customer::isFactoryDefault(const QString &folder)
{
    return folder.compare(QLatin1String(FactoryDefaultFolder), Qt::CaseInsensitive) == 0;
}

bool Customer::isTemplate(const QString &folder)
{
    return folder.compare(QLatin1String(TemplateFolder), Qt::CaseInsensitive) == 0;
}

// An argument left out keeps what its setter stored before; one that is passed goes through the
// setter and so throws if the value was already set.
void Customer::OpenCustomer(const std::optional<QString> &accountNumber, std::optional<bool> lockAccount,
    const std::optional<QString> &connectionString)
{
    if (accountNumber)
        setAccountNumber(*accountNumber);
    if (lockAccount)
        setAccountLocking(*lockAccount);
    if (connectionString)
        setConnectionString(*connectionString);
    if (m_accountNumber.isEmpty() && !m_hasConnection)
        throw KorvelError(DlError::NoAccountOrConnection);
    if (!m_hasConnection) {
        try {
            m_connection = DbConnection::openUdl(m_connectionString);
        } catch (const DbError &error) {
            qCWarning(lcCustomer) << "connecting through" << m_connectionString << "failed:" << error.text();
            throw KorvelError(DlError::DatabaseConnect);
        }
        m_hasConnection = true;
        // Marks the connection as opened here, which is what makes release() close it.
        m_ownConnection = true;
    }
    // Called for its effect: the row is loaded now, so a missing account fails here and not at
    // first use, and LockAccount finds the AccountId it needs.
    recordSet();
    if (m_accountLocking && m_customerSet)
        LockAccount();
}

// Loads the row on first use and returns the same set afterwards. The Customer owns it: the
// pointer is invalid after release(), DiscardNewRow() or a successful delete.
RecordSet *Customer::recordSet()
{
    if (!m_hasConnection)
        throw KorvelError(DlError::NoConnection);
    if (m_customerSet)
        return m_customerSet.get();
    // Kept local until the row count is checked, so a failed open leaves m_customerSet null and
    // the next call queries again.
    auto set = std::make_unique<RecordSet>();
    try {
        set->open(m_connection, customerQuery(), { m_accountNumber }, CustomerTable, { AccountIdField });
    } catch (const DbError &error) {
        qCWarning(lcCustomer) << "opening the customer row failed:" << error.text();
        throw KorvelError(DlError::CustomerTableOpen);
    }
    // Exactly one row is accepted: a count of 0 and a count of 2 both end in AccountMissing.
    if (set->recordCount() != 1)
        throw KorvelError(DlError::AccountMissing);
    set->moveFirst();
    m_customerSet = std::move(set);
    return m_customerSet.get();
}

// Opens the rows of a table that carry this account's AccountId into a pointer the caller owns. A
// pointer already filled is returned as it is, without comparing its table to tableName, so use
// one pointer per table. On the errors handled here the pointer is left null.
RecordSet *Customer::CreateCustomerDependentRecordSet(
    std::unique_ptr<RecordSet> &recordSet, const QString &tableName)
{
    if (!m_customerSet) {
        recordSet.reset();
        throw KorvelError(DlError::NoCustomerRecordSet);
    }
    if (tableName.isEmpty()) {
        recordSet.reset();
        throw KorvelError(DlError::NoTableName);
    }
    if (recordSet)
        return recordSet.get();
    try {
        const TableDef *table = TableCatalog::table(tableName);
        // A table the catalog doesn't know is still opened, under the name as given.
        const QString name = table ? table->name : tableName;
        const QString idColumn
            = table ? table->quotedColumn(AccountIdField) : TableCatalog::quoted(AccountIdField);
        auto set = std::make_unique<RecordSet>();
        set->open(m_connection,
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(TableCatalog::quoted(name), idColumn),
            { m_customerSet->value(AccountIdField) }, name);
        recordSet = std::move(set);
    } catch (const DbError &error) {
        qCWarning(lcCustomer) << "opening" << tableName << "failed:" << error.text();
        recordSet.reset();
        throw DlError::TableOpen.arg(tableName);
    }
    return recordSet.get();
}

// The lock is a row inserted into tblCustomerLock; the database's refusal of a duplicate is what
// keeps a second holder out, so no query beforehand is needed. Does nothing if this object already
// holds the lock.
void Customer::LockAccount()
{
    if (m_lockSet)
        return;
    // Moves to m_lockSet only after the row is written, so a non-null m_lockSet means the lock is
    // held.
    std::unique_ptr<RecordSet> lockSet;
    CreateCustomerDependentRecordSet(lockSet, LockTable);

    ProcessIdentification process;
    process.setConnection(m_connection);
    process.setProcessType(ProcessIdentification::Editor);
    // A lock names a registered process, so that this program's next start
    // on this computer purges it.
    if (!process.isRegistered())
        process.registerProcess();

    lockSet->addNew();
    lockSet->setValue(AccountIdField, m_customerSet->value(AccountIdField));
    lockSet->setValue(QStringLiteral("LockedBy"), int(process.myId()));
    try {
        lockSet->updateBatch();
    } catch (const DbError &error) {
        // Only the refusal of a second lock row means "in use"; a locked
        // database or any other failure is reported as what it is.
        if (error.errorClass() != DbErrorClass::Duplicate)
            throw;
        throw KorvelError(DlError::AccountLocked, lockHolderText());
    }
    m_lockSet = std::move(lockSet);
}

QString Customer::lockHolderText()
{
    std::unique_ptr<RecordSet> holders;
    CreateCustomerDependentRecordSet(holders, LockTable);
    // The holder may have unlocked between the refused insert and this query; then there is no one
    // to name.
    if (holders->recordCount() == 0)
        return QStringLiteral("Account is currently in use.");
    holders->moveFirst();
    ProcessIdentification process;
    process.setConnection(m_connection);
    process.setProcessType(ProcessIdentification::Editor);
    const QString holder = process.translateId2Text(holders->value(QStringLiteral("LockedBy")).toInt());
    return QStringLiteral("Account # %1 is currently in use by:  %2.").arg(m_accountNumber, holder);
}

void Customer::UnlockAccount()
{
    if (!m_accountLocking || !m_lockSet)
        return;
    // Taken out of the member first, so that after a failure the object no longer counts as
    // holding the lock and a later release() doesn't try again.
    std::unique_ptr<RecordSet> lockSet = std::move(m_lockSet);
    try {
        lockSet->moveFirst();
        lockSet->deleteRecord();
        lockSet->updateBatch();
    } catch (const DbError &error) {
        qCWarning(lcCustomer) << "unlocking account" << m_accountNumber << "failed:" << error.text();
        // A lost database server is named: the operator can tell it from a
        // fault, and knows the lock row stays until it is back.
        if (error.errorClass() == DbErrorClass::Disconnected)
            throw KorvelError(
                DlError::UnlockFailed, QStringLiteral("Error unlocking account. ") + error.text());
        throw KorvelError(DlError::UnlockFailed);
    }
}

void Customer::release()
{
    // A destructor does this so that it also happens when UnlockAccount throws. The record sets go
    // before the connection they were opened on.
    struct DropRest {
        Customer *customer;
        ~DropRest()
        {
            customer->m_lockSet.reset();
            customer->m_customerSet.reset();
            if (customer->m_ownConnection)
                customer->m_connection.close();
        }
    } dropRest { this };
    UnlockAccount();
}

QString Customer::folder()
{
    return recordSet()->value(QStringLiteral("Folder")).toString();
}

// Writes a new customer row through this object's connection; neither m_customerSet nor
// m_accountNumber changes, and no row need be open.
void Customer::Copy(const RecordSet &sourceCustomer, const QString &destinationAccountNumber,
    const QString &destinationFolder)
{
    if (destinationAccountNumber.isEmpty())
        throw KorvelError(DlError::EmptyAccountNumber);
    if (!m_hasConnection)
        throw KorvelError(DlError::NoConnection);
    try {
        RecordSet destination;
        destination.open(
            m_connection, customerQuery(), { destinationAccountNumber }, CustomerTable, { AccountIdField });
        destination.addNew();
        // Must come before the setValue calls, so that the new number, folder and installation
        // date win over the source's values.
        General::copyRecordFields(sourceCustomer, destination);
        destination.setValue(QStringLiteral("DownloaderAccountNumber"), destinationAccountNumber);
        destination.setValue(QStringLiteral("Folder"), destinationFolder);
        destination.setValue(
            QStringLiteral("InstallationDate"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        destination.updateBatch();
    } catch (const DbError &error) {
        qCWarning(lcCustomer) << "copying to account" << destinationAccountNumber
                              << "failed:" << error.text();
        switch (General::classifyJetError(error)) {
        case General::AlreadyExists:
            throw DlError::AccountExists.arg(destinationAccountNumber);
        case General::Locked:
            throw KorvelError(DlError::RecordsLocked,
                QStringLiteral("Records in customer table are locked by another user."));
        default:
            throw KorvelError(DlError::CopyCustomer);
        }
    } catch (const KorvelError &error) {
        qCWarning(lcCustomer) << "copying to account" << destinationAccountNumber
                              << "failed:" << error.text();
        throw KorvelError(DlError::CopyCustomer);
    }
}

// Quiet mode skips both the folder check and the question. An answer other than Yes returns
// normally, so the caller isn't told that the account is still there.
void Customer::Delete(bool quietMode)
{
    if (!quietMode) {
        if (folder() == QLatin1String(FactoryDefaultFolder))
            throw KorvelError(DlError::FactoryDefaultAccount,
                QStringLiteral("Deleting of an account in the %1 folder isn't allowed.")
                    .arg(QLatin1String(FactoryDefaultFolder)));
        const int answer = MessageBoxService::instance()->messageBox(
            QStringLiteral("Ok to delete account # %1").arg(m_accountNumber),
            int(MessageBoxService::YesNo) | int(MessageBoxService::Question));
        if (answer != MessageBoxService::Yes)
            return;
    }
    DeleteCustomerRow(quietMode);
}

// Removes the row with no question, no lock and no retry.
void Customer::DiscardNewRow()
{
    RecordSet *row = recordSet();
    row->moveFirst();
    row->deleteRecord();
    row->updateBatch();
    m_customerSet.reset();
}

// Takes the lock first, so an account locked elsewhere is refused with AccountLocked before its
// row is touched.
void Customer::DeleteCustomerRow(bool quietMode)
{
    LockedRetry retry(quietMode, QStringLiteral("Do you want to retry deleting the account?"), m_waiter);
    retry.run([this] { LockAccount(); });
    RecordSet *row = recordSet();
    row->moveFirst();
    row->deleteRecord();
    try {
        // Only the write is repeated; the deletion is already pending in the set and must not be
        // marked twice.
        retry.run([row] { row->updateBatch(); });
    } catch (...) {
        // The Customer keeps its row, as before the call.
        row->cancelBatch();
        row->moveFirst();
        throw;
    }
    m_customerSet.reset();
    // The lock row went with the account.
    m_lockSet.reset();
}

void Customer::Upgrade(int version, bool quietMode)
{
    if (!quietMode) {
        if (folder() == QLatin1String(FactoryDefaultFolder))
            throw KorvelError(DlError::FactoryDefaultAccount,
                QStringLiteral("Upgradeing of an account in the %1 folder isn't allowed.")
                    .arg(QLatin1String(FactoryDefaultFolder)));
        const int answer = MessageBoxService::instance()->messageBox(
            QStringLiteral("Ok to upgrade account # %1 to version %2")
                .arg(m_accountNumber, General::panelRevisionText(13, version)),
            int(MessageBoxService::YesNo) | int(MessageBoxService::Question));
        if (answer != MessageBoxService::Yes)
            return;
    }
    // The upgrade works on this same Customer, and its errors pass through to the caller.
    CustomerUpgrade upgrade(*this, quietMode);
    upgrade.PerformUpgrade(version);
}
