/*
 * Copies accounts from one database into another. ImportCustomers adds the customer rows first and
 * notes in m_map which source AccountId became which destination AccountId; the dependent tables
 * are then copied account by account with the new id. Connections must have been given two open
 * databases before ImportData, which otherwise does nothing. A cancel is noticed by polling and
 * travels as an exception like any failure, and ImportData answers both by deleting the accounts
 * that are not complete. The progress window belongs to whichever step is running and is counted
 * by ShowStatus and HideStatus.
 */
#include "Importer.h"

#include "Customer.h"
#include "common/FilterValidator.h"
#include "common/KorvelError.h"
#include "common/frmStatus.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"
#include "schema/TableCatalog.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcImporter, "korvel.accounts.import")

namespace
{

const QString CustomerTable = QStringLiteral("tblCustomer");
const QString AccountIdColumn = QStringLiteral("AccountId");
const QString NumberColumn = QStringLiteral("DownloaderAccountNumber");
constexpr int AccountNumberLength = 8;

// Type families of columns, as far as the conversion rules tell them apart.
enum Family { Number, Real, Text, DateTime, Other };

// The order of the tests decides for names that fit several families; date and time words win.
// BIGINT gives Number, VARCHAR(8) gives Text, and a name with none of these words, such as
// DECIMAL, gives Other.
Family familyOfDeclared(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("TIMESTAMP")) || type.contains(QLatin1String("DATE"))
        || type.contains(QLatin1String("TIME")))
        return DateTime;
    if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("BOOL")))
        return Number;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return Text;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
        || type.contains(QLatin1String("DOUB")))
        return Real;
    return Other;
}

Family familyOfValueType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Number;
    case QMetaType::Double:
    case QMetaType::Float:
        return Real;
    case QMetaType::QString:
        return Text;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return DateTime;
    default:
        return Other;
    }
}

// Gives only Text, Number or DateTime. A source column of family Real or Other therefore never
// counts as equal to its destination column.
Family familyOf(const ColumnDef &column)
{
    if (column.isText())
        return Text;
    if (column.isNumber())
        return Number;
    return DateTime;
}

// Serves both sides of a copy: the source binds the old AccountId and the destination the new one.
QString selectByAccount(const TableDef &table)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
        .arg(TableCatalog::quoted(table.name), table.quotedColumn(AccountIdColumn));
}

KorvelError canceled()
{
    return KorvelError(KorvelDataSource::Canceled);
}

// ShowStatus for the life of a scope: whatever ends a step closes its window.
class StatusScope
{
public:
    // Does not show the window itself. It must follow directly after ShowStatus, before anything
    // that can throw, or the count would stay one too high.
    explicit StatusScope(std::function<void()> hide)
        : m_hide(std::move(hide))
    {
    }
    ~StatusScope() { m_hide(); }

private:
    std::function<void()> m_hide;
};

} // namespace

Importer::Importer(QWidget *statusParent)
    : m_statusParent(statusParent)
{
}

frmStatus *Importer::statusWindow() const
{
    return m_status.data();
}

Importer::~Importer()
{
    delete m_status.data();
}

// Tables are copied in this order. Each needs an AccountId column and an entry in the catalog;
// tblCustomer is absent because ImportCustomers has already written its rows.
const QStringList &Importer::accountTables()
{
    static const QStringList tables = {
        QStringLiteral("tblAccess"),
        QStringLiteral("tblAccessoryModules"),
        QStringLiteral("tblAction"),
        QStringLiteral("tblBuddy"),
        QStringLiteral("tblAuthorityLevels"),
        QStringLiteral("tblBusModuleText"),
        QStringLiteral("tblEventAlarmPriority"),
        QStringLiteral("tblEventReportingMask"),
        QStringLiteral("tblFixedOutputs"),
        QStringLiteral("tblHistoryBuffer"),
        QStringLiteral("tblHoliday"),
        QStringLiteral("tblMenuOutputControl"),
        QStringLiteral("tblOutputStatement"),
        QStringLiteral("tblOutputConditions"),
        QStringLiteral("tblPartition"),
        QStringLiteral("tblPhone"),
        QStringLiteral("tblSchedule"),
        QStringLiteral("tblSensor"),
        QStringLiteral("tblSystem"),
        QStringLiteral("tblLED"),
    };
    return tables;
}

// If either connection is closed the call changes nothing, so a pair accepted earlier stays in
// use.
void Importer::Connections(const DbConnection &source, const DbConnection &destination)
{
    if (!source.isOpen() || !destination.isOpen())
        return;
    m_source = source;
    m_destination = destination;
    m_hasConnections = true;
}

void Importer::ImportData()
{
    if (!m_hasConnections)
        return;
    m_map.clear();
    if (!CheckSource())
        return;
    // Filled in the order of m_map, so it is the beginning of that list and its size marks where
    // the unfinished accounts start. If the second of three accounts fails, it holds one entry and
    // the second and third are removed. A failure inside ImportCustomers leaves it empty, and
    // every added account goes.
    QList<MapEntry> complete;
    try {
        if (!ImportCustomers())
            return;
        frmStatus *status = ShowStatus();
        StatusScope scope([this] { HideStatus(); });
        status->setProgressMaximum(int(m_map.size()));
        for (int i = 0; i < m_map.size(); ++i) {
            throwIfCanceled();
            CopyAccountTables(m_map.at(i), i + 1);
            complete.append(m_map.at(i));
        }
    } catch (...) {
        // What was not copied whole goes again; complete accounts stay.
        removeAccounts(m_map.mid(complete.size()));
        // Keeps the map true to the destination: it lists only accounts that were copied whole.
        m_map = complete;
        throw;
    }
}

bool Importer::CheckSource()
{
    try {
        // Running the query is the whole test and its rows are not read. An empty table passes
        // here and is reported by ImportCustomers instead.
        m_source.exec(QStringLiteral("SELECT * FROM %1").arg(TableCatalog::quoted(CustomerTable)));
    } catch (const DbError &error) {
        qCInfo(lcImporter) << "the source has no readable customer table:" << error.text();
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Selected database does not contain Korvel data"),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation), QStringLiteral("Error"));
        return false;
    }
    return true;
}

bool Importer::ImportCustomers()
{
    frmStatus *status = ShowStatus();
    StatusScope scope([this] { HideStatus(); });
    status->setProgress(0);

    const TableDef *customer = TableCatalog::table(CustomerTable);
    // Stored order; an account without a folder is not a reference account.
    QSqlQuery rows = m_source.exec(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2")
            .arg(TableCatalog::quoted(customer->name), TableCatalog::quoted(AccountIdColumn)));
    // The accounts are collected before anything is written, so that their number is known for the
    // limit and for the progress bar.
    QList<QSqlRecord> accounts;
    while (rows.next()) {
        const QSqlRecord record = rows.record();
        if (!Customer::isFactoryDefault(record.value(QStringLiteral("Folder")).toString()))
            accounts.append(record);
    }
    if (accounts.isEmpty()) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Source database contained only default account data."), MessageBoxService::OkOnly,
            QStringLiteral("Importer"));
        return false;
    }
    // Checked before the first insert, so a source that is too large leaves the destination as it
    // was.
    if (accounts.size() > MaxAccounts)
        throw KorvelError::fromCode(OverflowCode, QStringLiteral("Overflow"));
    status->setProgressMaximum(int(accounts.size()));
    status->setStatusMessage(QStringLiteral("Copying accounts from tblCustomers table."));

    // The condition is meant to match no row: the set only supplies the columns for adding new
    // ones.
    RecordSet destination;
    destination.open(m_destination,
        QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL")
            .arg(TableCatalog::quoted(customer->name), customer->quotedColumn(AccountIdColumn)),
        {}, customer->name, { AccountIdColumn });

    for (int k = 0; k < accounts.size(); ++k) {
        // The window's Cancel works here as well: the accounts added so far
        // are removed again like any not copied whole.
        QCoreApplication::processEvents();
        throwIfCanceled();
        status->setProgress(k + 1);
        const QSqlRecord &source = accounts.at(k);
        const QString sourceNumber = source.value(NumberColumn).toString();
        QString number = sourceNumber;
        bool asked = false;
        for (;;) {
            // Once a number has been refused, the question must come up again even if the lookup
            // would now pass. For example, 00001234 exists, the operator enters 00005678, another
            // program takes it before the insert, and the operator is asked once more.
            if (asked || destinationHolds(number)) {
                number = askForNumber(sourceNumber);
                asked = true;
                if (number.isEmpty())
                    break;
            }
            destination.addNew();
            destination.setValue(NumberColumn, number);
            // By name: the two databases need not hold the columns in one order.
            for (int column = 0; column < source.count(); ++column) {
                const QString name = source.fieldName(column);
                // The database assigns the AccountId itself, and the number was set above and may
                // differ from the source's. Copying either would overwrite it with the old value.
                if (name.compare(AccountIdColumn, Qt::CaseInsensitive) == 0
                    || name.compare(NumberColumn, Qt::CaseInsensitive) == 0)
                    continue;
                destination.setValue(name, source.value(column));
            }
            try {
                destination.updateBatch();
            } catch (const DbError &error) {
                // Drops the refused row, so that the row added in the next round does not join it
                // in the batch.
                destination.cancelBatch();
                // Another program took the number since it was looked up.
                if (error.errorClass() != DbErrorClass::Duplicate)
                    throw;
                asked = true;
                continue;
            }
            break;
        }
        // An empty number means the operator skipped the account. Without an entry in m_map its
        // other tables are not copied either.
        if (number.isEmpty())
            continue;
        // The AccountId the database gave the row just added.
        m_map.append(
            { source.value(AccountIdColumn).toInt(), destination.value(AccountIdColumn).toInt(), number });
    }
    return true;
}

// Returns an eight-character number that was free when looked up, or an empty string to skip the
// account. Another program can still take the number before the insert, which the caller handles.
QString Importer::askForNumber(const QString &sourceNumber)
{
    const QString prompt = QStringLiteral("Account Number ") + sourceNumber
        + QStringLiteral(" exists in the Destination Data Base. ")
        + QStringLiteral("Enter an account number to import the new account to or leave blank to skip ")
        + QStringLiteral("this account.");
    FilterValidator digits;
    digits.setCharSet(QStringLiteral("0-9"));
    for (;;) {
        const std::optional<QString> answer = MessageBoxService::instance()->inputBox(
            prompt, QStringLiteral("Duplicate ID"), QStringLiteral("0"));
        if (!answer)
            return {};
        // Pads on the left and keeps the last eight characters: 42 becomes 00000042, while
        // 1234567890 becomes 34567890.
        const QString padded = (QStringLiteral("00000000") + answer->trimmed()).right(AccountNumberLength);
        // The number the padded answer begins with decides: none above 0 (a
        // blank answer, 0, or text that does not begin with digits) skips
        // the account.
        qsizetype leading = 0;
        while (leading < padded.size() && padded.at(leading) >= QLatin1Char('0')
            && padded.at(leading) <= QLatin1Char('9'))
            ++leading;
        // The answer 12ab is padded to 000012ab and begins with 12, so it passes here and is asked
        // again below. The answer ab becomes 000000ab, begins with 0 and skips the account, as
        // does the proposed 0.
        if (padded.left(leading).toLongLong() <= 0)
            return {};
        // An account number is eight digits: a number followed by other text
        // is not taken as one but asked again.
        if (!digits.isValid(padded, true))
            continue;
        if (!destinationHolds(padded))
            return padded;
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Account number %1 exists, please try again").arg(padded),
            MessageBoxService::OkOnly, QStringLiteral("Duplicate Account"));
    }
}

// Asks the database each time, so numbers added earlier in the same import count too. Two source
// accounts with one number therefore lead to a question for the second.
bool Importer::destinationHolds(const QString &accountNumber)
{
    const TableDef *customer = TableCatalog::table(CustomerTable);
    return m_destination
               .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                           .arg(TableCatalog::quoted(customer->name), customer->quotedColumn(NumberColumn)),
                   { accountNumber })
               .toInt()
        > 0;
}

// Uses the progress window directly, so the caller must have shown it. The bar stands still for
// the whole account and only the message changes from table to table.
void Importer::CopyAccountTables(const MapEntry &entry, int position)
{
    for (const QString &table : accountTables()) {
        m_status->setProgress(position);
        m_status->setStatusMessage(
            QStringLiteral("Copying account %1 from %2 table.").arg(entry.accountNumber, table));
        CopyAccountTable(table, entry);
    }
}

// The rows of one table gather in a record set and are written by a single updateBatch after the
// last one. A cancel or a bad value before that leaves this table unwritten.
void Importer::CopyAccountTable(const QString &tableName, const MapEntry &entry)
{
    const TableDef *table = TableCatalog::table(tableName);
    try {
        QSqlQuery rows;
        try {
            rows = m_source.exec(selectByAccount(*table), { entry.sourceId });
        } catch (const DbError &error) {
            // An older database without the table: nothing to copy.
            if (error.errorClass() == DbErrorClass::MissingTable) {
                qCInfo(lcImporter) << "the source has no" << tableName;
                return;
            }
            throw;
        }
        // Called for what it stores, not for its result: ConvertColumnValue reads the families
        // from m_sourceFamilies and would take every source column for Other without it.
        sourceColumnFamilies(tableName, rows.record());
        RecordSet destination;
        destination.open(m_destination, selectByAccount(*table), { entry.destinationId }, table->name);
        while (rows.next()) {
            // Lets the window handle a click on Cancel, which throwIfCanceled then finds after the
            // row.
            QCoreApplication::processEvents();
            const QSqlRecord record = rows.record();
            destination.addNew();
            destination.setValue(AccountIdColumn, entry.destinationId);
            for (int column = 0; column < record.count(); ++column) {
                const QString name = record.fieldName(column);
                if (name.compare(AccountIdColumn, Qt::CaseInsensitive) == 0)
                    continue;
                destination.setValue(name, ConvertColumnValue(tableName, name, record.value(column)));
            }
            throwIfCanceled();
        }
        destination.updateBatch();
    } catch (const KorvelError &) {
        // A cancel keeps its own error number this way. This handler has to stand before the
        // general one, which would turn it into a copy failure.
        throw;
    } catch (const std::exception &error) {
        qCWarning(lcImporter) << "copying" << tableName << "of account" << entry.accountNumber
                              << "failed:" << error.what();
        throw KorvelError::fromCode(
            KorvelDataSource::kdserrorcopyfailed, QStringLiteral("Error copying table.") + tableName);
    }
}

// Works out the source column families once per table and keeps them for the accounts that follow.
// Column names are stored in lower case, and ConvertColumnValue looks them up the same way.
QHash<QString, int> Importer::sourceColumnFamilies(const QString &tableName, const QSqlRecord &record)
{
    auto it = m_sourceFamilies.constFind(tableName);
    if (it != m_sourceFamilies.cend())
        return it.value();
    QHash<QString, int> families;
    // SQLite lets a value have a type other than its column's, so the declared type is read from
    // the schema: field 1 of table_info is the column name and field 2 its type. Other databases
    // report the type with the result's fields.
    if (m_source.dialect() == Dialect::SQLite) {
        QSqlQuery info
            = m_source.exec(QStringLiteral("PRAGMA table_info(%1)").arg(TableCatalog::quoted(tableName)));
        while (info.next())
            families.insert(info.value(1).toString().toLower(), familyOfDeclared(info.value(2).toString()));
    } else {
        for (int i = 0; i < record.count(); ++i)
            families.insert(record.fieldName(i).toLower(), familyOfValueType(record.field(i).metaType()));
    }
    m_sourceFamilies.insert(tableName, families);
    return families;
}

// Changes only null values; all others pass through as they are. Within equal families a null
// stays null, except for two tblSystem columns that get 0.
QVariant Importer::ConvertColumnValue(const QString &tableName, const QString &column, const QVariant &value)
{
    const TableDef *table = TableCatalog::table(tableName);
    const ColumnDef *destination = table->column(column);
    if (!destination)
        return value; // the destination refuses the column itself
    const int sourceFamily = m_sourceFamilies.value(tableName).value(column.toLower(), Other);
    if (sourceFamily == familyOf(*destination)) {
        if (value.isNull() && tableName == QLatin1String("tblSystem")
            && (destination->name == QLatin1String("PartitionArea")
                || destination->name == QLatin1String("Latitude")))
            return 0;
        return value;
    }
    // A null from a numeric source column becomes the text 0 in a text column, while a null from a
    // text column was already returned as null above.
    if (value.isNull() && familyOf(*destination) == Text)
        return QStringLiteral("0");
    return value;
}

// Only reads the window's flag, which changes when events are processed. While no window exists,
// nothing counts as canceled.
void Importer::throwIfCanceled() const
{
    if (m_status && m_status->userCanceledOperation())
        throw canceled();
}

// The first call creates the window and later ones only raise the count, so each call needs its
// own HideStatus.
frmStatus *Importer::ShowStatus()
{
    if (!m_status) {
        m_status = new frmStatus(m_statusParent);
        m_status->show();
        m_status->setEnableCancelButton(true);
        m_statusCount = 1;
    } else {
        ++m_statusCount;
    }
    return m_status;
}

// Only the call that brings the count to zero destroys the window, and the next ShowStatus then
// makes a new one.
void Importer::HideStatus()
{
    if (--m_statusCount > 0)
        return;
    m_statusCount = 0;
    if (m_status) {
        m_status->hide();
        delete m_status.data();
    }
}

void Importer::removeAccounts(const QList<MapEntry> &entries)
{
    if (entries.isEmpty())
        return;
    const TableDef *customer = TableCatalog::table(CustomerTable);
    const QString sql
        = QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
              .arg(TableCatalog::quoted(customer->name), customer->quotedColumn(AccountIdColumn));
    // One transaction removes all the entries or none. A database error is only logged, because
    // ImportData calls this while handling another failure and that first failure is the one its
    // caller must receive.
    try {
        // Deleting the customer row deletes every row of the account with it.
        DbTransaction transaction(m_destination);
        for (const MapEntry &entry : entries)
            m_destination.exec(sql, { entry.destinationId });
        transaction.commit();
    } catch (const DbError &error) {
        qCWarning(lcImporter) << "removing the accounts not imported whole failed:" << error.text();
    }
}
