#pragma once

#include "LockedRetry.h"
#include "platform/db/DbConnection.h"

#include <QString>
#include <memory>
#include <optional>

class RecordSet;

// KorvelDL's handle on one account: its tblCustomer row, record sets of its
// rows in other tables, and the account lock, a tblCustomerLock row whose
// insert the database refuses while another program holds the account.
//
// Usage: setConnection, OpenCustomer(number, lock), then recordSet(),
// CreateCustomerDependentRecordSet, Delete or Upgrade; Copy runs on a
// Customer that has only its connection. The end of the object releases the
// lock; call release() first to learn whether that failed (error 13).
//
// Failures are KorvelErrors with the account errors' numbers; failures of the
// database layer outside the steps those name reach the caller unchanged.
class Customer
{
public:
    static constexpr auto FactoryDefaultFolder = "Factory Default";
    static constexpr auto TemplateFolder = "Template";

    Customer();
    ~Customer();
    Customer(const Customer &) = delete;
    Customer &operator=(const Customer &) = delete;

    // Each may be set once (errors 0, 1, 3, 4).
    bool accountLocking() const { return m_accountLocking; }
    void setAccountLocking(bool accountLocking);
    QString accountNumber() const { return m_accountNumber; }
    void setAccountNumber(const QString &accountNumber);
    DbConnection connection() const { return m_connection; }
    bool hasConnection() const { return m_hasConnection; }
    void setConnection(const DbConnection &connection);
    // Path of a data-link file to connect through when no connection is given.
    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString &connectionString);

    // Sets what is given, connects if needed, opens the row and locks the
    // account when AccountLocking is on (error 12 when it is in use).
    void OpenCustomer(const std::optional<QString> &accountNumber = std::nullopt,
        std::optional<bool> lockAccount = std::nullopt,
        const std::optional<QString> &connectionString = std::nullopt);

    // The account's tblCustomer row, opened on first use (errors 6, 7, 8).
    RecordSet *recordSet();
    // The account's rows of table into recordSet, unless it already holds a
    // record set (errors 9, 10, 11).
    RecordSet *CreateCustomerDependentRecordSet(
        std::unique_ptr<RecordSet> &recordSet, const QString &tableName);

    // Adds a new account's tblCustomer row: every field of the source row but
    // its AccountId, with the new number, folder and today's installation
    // date (errors 16, 17, 18, 19).
    void Copy(const RecordSet &sourceCustomer, const QString &destinationAccountNumber,
        const QString &destinationFolder);
    // Deletes the account with every row that belongs to it (errors 12, 15,
    // 19). Unless quiet, refuses the "Factory Default" folder and asks first.
    void Delete(bool quietMode);
    // Deletes the account's row without its lock and without asking: only for
    // a row this program has just written and could not open, which nobody
    // else holds yet. Throws the database error.
    void DiscardNewRow();
    // Raises the account's panel revision and fixes up its programming for
    // it, all in one transaction (errors 12, 15, 19).
    void Upgrade(int version, bool quietMode);

    // Whether the object holds the account's lock row.
    bool holdsLock() const { return bool(m_lockSet); }
    // Releases the lock (error 13 when its delete fails) and the record sets.
    void release();

    // How quiet retries wait on a locked database; General::waitSeconds by default.
    void setWaiter(LockedRetry::Waiter waiter) { m_waiter = std::move(waiter); }
    LockedRetry::Waiter waiter() const { return m_waiter; }

    // Folder rules: the account manager and the new-account dialog compare
    // without regard to letter case; Delete and Upgrade compare exactly.
    static bool isFactoryDefault(const QString &folder);
    static bool isTemplate(const QString &folder);

    // Takes the lock unless held (error 12 when in use). Also used by Delete and Upgrade.
    void LockAccount();

private:
    void UnlockAccount();
    void DeleteCustomerRow(bool quietMode);
    QString lockHolderText();
    QString folder();

    DbConnection m_connection;
    bool m_hasConnection = false;
    bool m_ownConnection = false;
    std::unique_ptr<RecordSet> m_customerSet;
    std::unique_ptr<RecordSet> m_lockSet;
    bool m_accountLocking = false;
    bool m_accountLockingSet = false;
    QString m_accountNumber;
    QString m_connectionString;
    LockedRetry::Waiter m_waiter;
};
