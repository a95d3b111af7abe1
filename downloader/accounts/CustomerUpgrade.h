#pragma once

#include "platform/db/DbConnection.h"

#include <QString>

class Customer;

// The work of Customer::Upgrade: raises an account's PanelRevision and fixes
// up its programming for what the new revision adds (the event reporting
// masks it knows, the global access code and the 5-digit pager id of 1.6),
// or, going back below 1.6, moves global access codes into partition 1.
//
// The operator is told what happens to the access codes before anything is
// written; then every change runs in one transaction, so that the account is
// either upgraded completely or left as it was. A locked database rolls the
// transaction back and retries it whole, by the rules of LockedRetry.
class CustomerUpgrade
{
public:
    CustomerUpgrade(Customer &customer, bool quietMode);

    // Throws KorvelError 12 or 19, or the database layer's failure.
    void PerformUpgrade(int version);

    // The account's own changes, each inside the caller's transaction.
    void MergeEventReportingMasks(qint32 accountId, int version, int panelType);
    void AddGlobalAccessCode(qint32 accountId, int globalCodeId);
    void RemoveGlobalAccessCodes(qint32 accountId);
    void PadPagerId(qint32 accountId);

private:
    int partitionCount(qint32 accountId);
    void showGlobalCodeAdded(int globalCodeId);
    void showGlobalCodesRemoved();

    Customer &m_customer;
    DbConnection m_connection;
    bool m_quiet;
};
