/*
 * Moves one account to another panel revision: a lock is taken, the steps that apply are chosen
 * from the old and new revision, and the writes then run in one transaction that ends by storing
 * the new PanelRevision. The decisions and message boxes come first, so a retried transaction
 * repeats database work only and never questions. The helper methods open no transaction of their
 * own and report trouble by throwing, which leaves the transaction uncommitted. They share the
 * customer's connection and find rows by AccountId.
 */
#include "CustomerUpgrade.h"

#include "Customer.h"
#include "LockedRetry.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"
#include "schema/FactoryDefaults.h"
#include "schema/TableCatalog.h"

#include <QStringList>

namespace
{

const QString GlobalCodesTitle = QStringLiteral("Global Access Codes?");
constexpr int AccessCodeObject = 1; // tblAction.ObjectType of access codes

// Quoted identifiers as the catalog spells them.
QString t(const char *table)
{
    return TableCatalog::quoted(QString::fromLatin1(table));
}

// The table must be one the catalog knows, since the lookup's result is used without a test. Going
// through the catalog keeps the SQL on the schema's own spelling of the column.
QString c(const char *table, const char *column)
{
    return TableCatalog::table(QString::fromLatin1(table))->quotedColumn(QString::fromLatin1(column));
}

} // namespace

// Keeps a reference to the customer, which must outlive this object, and takes its connection as
// it is at this moment. The customer therefore has to be connected before the upgrade is
// constructed.
CustomerUpgrade::CustomerUpgrade(Customer &customer, bool quietMode)
    : m_customer(customer)
    , m_connection(customer.connection())
    , m_quiet(quietMode)
{
}

void CustomerUpgrade::PerformUpgrade(int version)
{
    // One retry object serves both the locking and the transaction, so the quiet setting, the
    // question and the waiter are the same for both.
    LockedRetry retry(
        m_quiet, QStringLiteral("Do you want to retry upgrading the account?"), m_customer.waiter());
    retry.run([this] { m_customer.LockAccount(); });

    // Read only after the lock is held, so that another program that respects the lock cannot
    // change the revision between this read and the update.
    RecordSet *row = m_customer.recordSet();
    row->moveFirst();
    const int current = row->value(QStringLiteral("PanelRevision")).toInt();
    const qint32 accountId = row->value(QStringLiteral("AccountId")).toInt();
    const int panelType = row->value(QStringLiteral("PanelType")).toInt();

    // Each step runs when its revision is crossed, not merely reached. Going from 2 to 4 sets only
    // masksFor13, from 5 to 6 only to16, and from 7 to 5 only from16; from 3 to 4 none is set and
    // just the revision number changes. to16 and from16 exclude each other.
    const bool masksFor13 = version >= 3 && current < 3;
    const bool to16 = version >= 6 && current < 6;
    const bool from16 = version <= 5 && current > 5;

    // Questions come before the transaction: the database is never held
    // while a box waits for the operator.
    int globalCodeId = 0;
    if (to16) {
        // The global code takes the number after the last partition's: with 4 partitions it is
        // code 5. The same value goes into the message and into the transaction, so the operator
        // is told the number that is really changed.
        globalCodeId = partitionCount(accountId) + 1;
        showGlobalCodeAdded(globalCodeId);
    }
    if (from16)
        showGlobalCodesRemoved();

    // This block may run more than once. It changes none of the captured values, so each attempt
    // starts from the same decisions.
    retry.run([&] {
        DbTransaction transaction(m_connection);
        if (masksFor13)
            MergeEventReportingMasks(accountId, version, panelType);
        // From revision 2 to 6 the masks are merged twice. The second merge does no harm, because
        // it skips the events that the first has just added.
        if (to16) {
            MergeEventReportingMasks(accountId, version, panelType);
            AddGlobalAccessCode(accountId, globalCodeId);
            PadPagerId(accountId);
        }
        if (from16)
            RemoveGlobalAccessCodes(accountId);
        m_connection.exec(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(t("tblCustomer"), c("tblCustomer", "PanelRevision"), c("tblCustomer", "AccountId")),
            { version, accountId });
        // Leaving the block before this line, by any exception, gives up every change made above,
        // the new revision included.
        transaction.commit();
    });
    // The update went to the table by SQL, past the customer's open record set, which would
    // otherwise still show the old PanelRevision.
    row->requery();
    row->moveFirst();
}

int CustomerUpgrade::partitionCount(qint32 accountId)
{
    const QVariant count = m_connection.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(c("tblSystem", "PartitionCount"), t("tblSystem"), c("tblSystem", "AccountId")),
        { accountId });
    // A missing row and a NULL count both stop the upgrade. Read as 0, they would make code 1 the
    // global code and overwrite an ordinary user's settings. Nothing has been written yet at this
    // point.
    if (!count.isValid() || count.isNull())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("Found No Data in tblSystem Table For Current Account"));
    return count.toInt();
}

// The box has only an OK button: it informs the operator and gives no way to stop the upgrade.
void CustomerUpgrade::showGlobalCodeAdded(int globalCodeId)
{
    const QStringList lines = {
        QStringLiteral("Panel version 1.6 and higher have Global access codes."),
        QStringLiteral("A default global access code will be added to this account."),
        QStringLiteral("If user code %1 is programmed, it will be changed to the defalut global access code.")
            .arg(globalCodeId),
        QStringLiteral("Schedules assigned to user code %1 will be deleted.").arg(globalCodeId),
    };
    MessageBoxService::instance()->messageBox(
        lines.join(QLatin1Char('\n')), MessageBoxService::OkOnly, GlobalCodesTitle);
}

void CustomerUpgrade::showGlobalCodesRemoved()
{
    const QStringList lines = {
        QStringLiteral("Panel versions before 1.6 do not have global access codes."),
        QStringLiteral("All global access code will be changed to partition 1 access codes."),
    };
    MessageBoxService::instance()->messageBox(
        lines.join(QLatin1Char('\n')), MessageBoxService::OkOnly, GlobalCodesTitle);
}

void CustomerUpgrade::MergeEventReportingMasks(qint32 accountId, int version, int panelType)
{
    // The reference is a factory default account of the same panel type at exactly the target
    // revision. If several match, the ordering makes the choice repeatable: the one with the
    // lowest AccountId.
    const QVariant reference = m_connection.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND %5 = ? ORDER BY %1")
            .arg(c("tblCustomer", "AccountId"), t("tblCustomer"), c("tblCustomer", "PanelType"),
                c("tblCustomer", "PanelRevision"), c("tblCustomer", "Folder")),
        { panelType, version, QString::fromLatin1(Customer::FactoryDefaultFolder) });
    if (!reference.isValid())
        throw DbError(DbErrorClass::Other,
            QStringLiteral("No %1 account of panel type %2 and revision %3.")
                .arg(QLatin1String(Customer::FactoryDefaultFolder))
                .arg(panelType)
                .arg(version));

    // Every event of the reference that the account lacks, with the
    // reference's settings and no notes; the account's own rows stay.
    const TableDef &masks = *TableCatalog::table(QStringLiteral("tblEventReportingMask"));
    // The insert list and the select list are both built from this list and pair up by position,
    // so a column added here reaches both. AccountId stays out because the new rows get the
    // upgraded account's id.
    const QStringList copied = { QStringLiteral("PartitionNumber"), QStringLiteral("GeneralType"),
        QStringLiteral("SpecificType"), QStringLiteral("Report2Phone1"), QStringLiteral("Report2Phone2"),
        QStringLiteral("Print"), QStringLiteral("StoreInHistoryBuffer"), QStringLiteral("Report2Pager"),
        QStringLiteral("Report2Buddy"), QStringLiteral("HighPriority") };
    QStringList fromReference;
    for (const QString &column : copied)
        fromReference.append(QStringLiteral("d.") + masks.quotedColumn(column));
    // These three columns identify an event within an account. A row counts as present when all
    // three match, even if its reporting settings differ.
    QStringList sameKey;
    for (const char *key : { "PartitionNumber", "GeneralType", "SpecificType" }) {
        const QString column = masks.quotedColumn(QString::fromLatin1(key));
        sameKey.append(QStringLiteral("a.%1 = d.%1").arg(column));
    }
    const QString id = masks.quotedColumn(QStringLiteral("AccountId"));
    // The values bind in the order of the question marks: the id for the new rows, the reference
    // to read from, and the account to compare with. If the account has event 1/2/3 and the
    // reference has 1/2/3 and 1/2/4, only 1/2/4 is added.
    m_connection.exec(
        QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, %4 FROM %1 d WHERE d.%2 = ? AND NOT EXISTS "
                       "(SELECT 1 FROM %1 a WHERE a.%2 = ? AND %5)")
            .arg(TableCatalog::quoted(masks.name), id, masks.quotedColumns(copied),
                fromReference.join(QStringLiteral(", ")), sameKey.join(QStringLiteral(" AND "))),
        { accountId, reference, accountId });
}

void CustomerUpgrade::AddGlobalAccessCode(qint32 accountId, int globalCodeId)
{
    // Shared by the lookup and the update. Its two values come last in the update's list, because
    // this text is appended after the SET part.
    const QString where
        = QStringLiteral(" WHERE %1 = ? AND %2 = ?").arg(c("tblAccess", "AccountId"), c("tblAccess", "Id"));
    const bool found = m_connection
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t("tblAccess")) + where,
                               { accountId, globalCodeId })
                           .toInt()
        > 0;
    if (found) {
        // The code keeps its digits, texts and notes.
        m_connection.exec(
            QStringLiteral("UPDATE %1 SET %2 = 0, %3 = ?, %4 = 0, %5 = 0")
                    .arg(t("tblAccess"), c("tblAccess", "PartitionNumber"), c("tblAccess", "Authority"),
                        c("tblAccess", "LimitingType"), c("tblAccess", "Limit"))
                + where,
            { FactoryDefaults::GlobalCodeAuthority, accountId, globalCodeId });
    } else {
        // Partition 0 is what marks a code as global, and RemoveGlobalAccessCodes looks for that
        // same value. The literal zeros take no bound value, so five values fill eight columns.
        m_connection.exec(
            QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9) VALUES (?, ?, 0, ?, ?, 0, 0, ?)")
                .arg(t("tblAccess"), c("tblAccess", "AccountId"), c("tblAccess", "Id"),
                    c("tblAccess", "PartitionNumber"), c("tblAccess", "CodeDigits"),
                    c("tblAccess", "Authority"), c("tblAccess", "LimitingType"), c("tblAccess", "Limit"),
                    c("tblAccess", "Notes")),
            { accountId, globalCodeId, FactoryDefaults::defaultGlobalAccessCode(),
                FactoryDefaults::GlobalCodeAuthority, QString() });
    }

    // The schedules of the code that became the global one: its first
    // access-code action row.
    const QString actionWhere
        = QStringLiteral(" WHERE %1 = ? AND %2 = ? AND %3 = ?")
              .arg(c("tblAction", "AccountId"), c("tblAction", "ObjectType"), c("tblAction", "ObjectNumber"));
    // MIN over no rows still gives one row, holding NULL. The test for NULL below is what
    // recognises a code without schedules.
    const QVariant partition = m_connection.scalar(
        QStringLiteral("SELECT MIN(%1) FROM %2").arg(c("tblAction", "PartitionNumber"), t("tblAction"))
            + actionWhere,
        { accountId, AccessCodeObject, globalCodeId });
    if (partition.isValid() && !partition.isNull()) {
        m_connection.exec(QStringLiteral("DELETE FROM %1").arg(t("tblAction")) + actionWhere
                + QStringLiteral(" AND %1 = ?").arg(c("tblAction", "PartitionNumber")),
            { accountId, AccessCodeObject, globalCodeId, partition });
    }
}

// Undoes the marking by partition 0: a global code 5 becomes code 5 of partition 1 and keeps its
// other settings. Codes already in a partition are not touched.
void CustomerUpgrade::RemoveGlobalAccessCodes(qint32 accountId)
{
    m_connection.exec(
        QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = ? AND %2 = 0")
            .arg(t("tblAccess"), c("tblAccess", "PartitionNumber"), c("tblAccess", "AccountId")),
        { accountId });
}

void CustomerUpgrade::PadPagerId(qint32 accountId)
{
    const QVariant pagerId = m_connection.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(c("tblSystem", "PagerId"), t("tblSystem"), c("tblSystem", "AccountId")),
        { accountId });
    // Padding no value would give 00000, a pager id nobody entered. The exception also takes back
    // the mask and access code changes made earlier in the transaction.
    if (!pagerId.isValid() || pagerId.isNull())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("The account's PagerId has no value and cannot be padded."));
    // Five zeros go in front and the last five characters are kept: 321 becomes 00000321 and then
    // 00321. An id that already has five characters comes out unchanged.
    const QString padded = (QStringLiteral("00000") + pagerId.toString()).right(5);
    m_connection.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                          .arg(t("tblSystem"), c("tblSystem", "PagerId"), c("tblSystem", "AccountId")),
        { padded, accountId });
}
