/*
 * Fills a database with one reference account for each pairing of a listed panel type and
 * revision, 36 in all. seed() drives the work: within a revision, the first type's account is
 * built from column values computed here, and the remaining types get copies of its rows. Copying
 * works because the built rows depend on the revision and not on the panel type. The customer row
 * goes in first, since the AccountId read back from it keys the other inserts. Table and column
 * names come from TableCatalog, while values travel as bound parameters.
 */
#include "FactoryDefaults.h"

#include "TableCatalog.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>

Q_LOGGING_CATEGORY(lcFactoryDefaults, "korvel.schema.defaults")

namespace
{

// Compared case-sensitively with the catalog's column names, so the spelling here must match the
// table definitions exactly.
const QString AccountIdColumn = QStringLiteral("AccountId");

// Specific types per general type 0..19: revisions before 1.3, 1.3 to 1.5,
// and 1.6 (the panel's own event lists).
constexpr int SpecificTypes[3][20] = {
    { 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 15, 16, 34, 34, 16, 5, 5 },
    { 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 15, 16, 43, 43, 16, 7, 5 },
    { 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 17, 16, 50, 50, 16, 7, 5 },
};

// Rows per INSERT statement: few round trips, few parameters per statement.
constexpr int RowsPerStatement = 64;

// The capacities of a reference account's panel (the tblSystem counts).
struct Capacity {
    // Lowercased before lookup, so only the spelling has to match the tblSystem column, not the
    // case.
    const char *column;
    int value;
};
// An entry whose name matches no tblSystem column is silently ignored, and a numeric column with
// no given value ends up 0.
constexpr Capacity Capacities[] = {
    { "AccessCodeCount", 1000 },
    { "SensorCount", 1000 },
    { "TrannelModuleCount", 250 },
    { "EventCount", 1000 },
    { "PartitionCount", FactoryDefaults::PartitionCount },
    { "ScheduleCount", 32 },
    { "ProgrammableOutputStatementCount", 255 },
    { "HolidayListCount", 4 },
    { "HolidaysPerListCount", 32 },
    { "TrannelTextIdCount", 255 },
    { "DockettCount", 8 },
    { "BuddyCount", 4 },
};
// Revision 1.6 panels have LEDs.
constexpr int LedCount16 = 255;

// Revisions are held as the digit after "1.", so 6 means 1.6 and later values count as 1.6 too.
// specificTypeCount() tests the same threshold on its own, so change both together.
bool isRevision16(int panelRevision)
{
    return panelRevision >= 6;
}

// Inserts rows of one table, many rows to a statement. Every row gives a
// value for each of columns.
void insertRows(DbConnection &connection, const TableDef &table, const QStringList &columns,
    const QList<QVariantList> &rows)
{
    // One placeholder group per row; three columns give "(?,?,?)".
    const QString marks = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(u',')
        + QStringLiteral(")");
    // With 130 rows this sends statements of 64, 64 and 2 rows. An empty list sends none.
    for (qsizetype first = 0; first < rows.size(); first += RowsPerStatement) {
        const qsizetype count = qMin<qsizetype>(RowsPerStatement, rows.size() - first);
        QVariantList params;
        // Values are flattened row by row, because the positional marks are filled from left to
        // right. A row that is too short or too long would shift the values of the rows after it.
        for (qsizetype r = first; r < first + count; ++r)
            params += rows.at(r);
        connection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                            .arg(TableCatalog::quoted(table.name), table.quotedColumns(columns),
                                QStringList(count, marks).join(u',')),
            params);
    }
}

// Unprogrammed: numbers 0, everything else without a value.
QVariant unprogrammed(const ColumnDef &column)
{
    return column.isNumber() ? QVariant(0) : QVariant();
}

// Inserts the tblCustomer row and returns its AccountId. The insert does not supply that id, so it
// is looked up by account number, which identifies the row only if no other customer already has
// that number.
qint32 insertCustomer(DbConnection &connection, int panelType, int panelRevision)
{
    const TableDef &customer = *TableCatalog::table(QStringLiteral("tblCustomer"));
    const QString number = FactoryDefaults::accountNumber(panelType, panelRevision);
    insertRows(connection, customer,
        { QStringLiteral("DownloaderAccountNumber"), QStringLiteral("Folder"), QStringLiteral("PanelType"),
            QStringLiteral("PanelRevision") },
        { { number, QString::fromLatin1(FactoryDefaults::FolderName), panelType, panelRevision } });
    return connection
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(customer.quotedColumn(AccountIdColumn), TableCatalog::quoted(customer.name),
                        customer.quotedColumn(QStringLiteral("DownloaderAccountNumber"))),
            { number })
        .toInt();
}

// Writes the single tblSystem row by walking the catalog's columns: a column takes its value from
// the given map if it has one there, otherwise from unprogrammed(). A column added to the catalog
// is therefore covered without a change here.
void insertSystem(DbConnection &connection, qint32 accountId, int panelRevision)
{
    const TableDef &system = *TableCatalog::table(QStringLiteral("tblSystem"));
    // Keys must be lowercase, because the lookup below lowercases the column name; a mixed-case
    // key would never be found.
    QHash<QString, QVariant> given;
    for (const Capacity &capacity : Capacities)
        given.insert(QString::fromLatin1(capacity.column).toLower(), capacity.value);
    given.insert(QStringLiteral("ledcount"), isRevision16(panelRevision) ? LedCount16 : 0);
    // The global access code's digits set the code length.
    given.insert(QStringLiteral("accesscodelength"), int(FactoryDefaults::defaultGlobalAccessCode().size()));
    // "FFFFFF": no transmitter.
    given.insert(QStringLiteral("bustransmitdeviceid"), QStringLiteral("FFFFFF"));
    given.insert(QStringLiteral("buddytransmitid"), QStringLiteral("FFFFFF"));
    // A pager id is a number before revision 1.6 and 5 digits from it on.
    given.insert(QStringLiteral("pagerid"),
        isRevision16(panelRevision) ? QStringLiteral("00000") : QStringLiteral("0"));

    QStringList columns;
    QVariantList row;
    for (const ColumnDef &column : system.columns) {
        columns.append(column.name);
        if (column.name == AccountIdColumn)
            row.append(accountId);
        else
            row.append(given.value(column.name.toLower(), unprogrammed(column)));
    }
    insertRows(connection, system, columns, { row });
}

// Writes partitions 1 to PartitionCount, with just the account and partition number set. The
// values follow the order of partition.columns, which has to agree with columnNames() used for the
// insert.
void insertPartitions(DbConnection &connection, qint32 accountId)
{
    const TableDef &partition = *TableCatalog::table(QStringLiteral("tblPartition"));
    QList<QVariantList> rows;
    for (int number = 1; number <= FactoryDefaults::PartitionCount; ++number) {
        QVariantList row;
        for (const ColumnDef &column : partition.columns) {
            if (column.name == AccountIdColumn)
                row.append(accountId);
            else if (column.name == QLatin1String("PartitionNumber"))
                row.append(number);
            else
                row.append(unprogrammed(column));
        }
        rows.append(row);
    }
    insertRows(connection, partition, partition.columnNames(), rows);
}

// One row per event in the panel's event order, nothing reported.
void insertEventMasks(DbConnection &connection, qint32 accountId, int panelRevision)
{
    const TableDef &masks = *TableCatalog::table(QStringLiteral("tblEventReportingMask"));
    const QStringList flags = { QStringLiteral("Report2Phone1"), QStringLiteral("Report2Phone2"),
        QStringLiteral("Print"), QStringLiteral("StoreInHistoryBuffer"), QStringLiteral("Report2Pager"),
        QStringLiteral("Report2Buddy"), QStringLiteral("HighPriority") };
    const QStringList columns = QStringList { AccountIdColumn, QStringLiteral("PartitionNumber"),
        QStringLiteral("GeneralType"), QStringLiteral("SpecificType") }
        + flags;
    QList<QVariantList> rows;
    // Adds a row for each specific type of the general types from firstGeneral to lastGeneral,
    // both included. Specific types count from 0, so a count of 39 yields 0 to 38.
    auto addEvents = [&](int partition, int firstGeneral, int lastGeneral) {
        for (int general = firstGeneral; general <= lastGeneral; ++general) {
            const int count = FactoryDefaults::specificTypeCount(panelRevision, general);
            for (int specific = 0; specific < count; ++specific) {
                QVariantList row { accountId, partition, general, specific };
                // One 0 per flag keeps the row as long as the column list, even if flags grows.
                for (qsizetype i = 0; i < flags.size(); ++i)
                    row.append(0);
                rows.append(row);
            }
        }
    };
    // General types 15 to 19 are stored once, under partition 0, while 1 to 14 repeat for every
    // partition. For revision 6 that is 50+50+16+7+5 = 128 rows, plus 266 per partition.
    addEvents(0, 15, 19);
    for (int partition = 1; partition <= FactoryDefaults::PartitionCount; ++partition)
        addEvents(partition, 1, 14);
    insertRows(connection, masks, columns, rows);
}

// Used for revision 1.6 only. The code takes the Id just after the partition count and partition
// number 0, which lies outside the numbered partitions.
void insertGlobalAccessCode(DbConnection &connection, qint32 accountId)
{
    const TableDef &access = *TableCatalog::table(QStringLiteral("tblAccess"));
    insertRows(connection, access,
        { AccountIdColumn, QStringLiteral("Id"), QStringLiteral("PartitionNumber"),
            QStringLiteral("CodeDigits"), QStringLiteral("Authority"), QStringLiteral("LimitingType"),
            QStringLiteral("Limit") },
        { { accountId, FactoryDefaults::PartitionCount + 1, 0, FactoryDefaults::defaultGlobalAccessCode(),
            FactoryDefaults::GlobalCodeAuthority, 0, 0 } });
}

// The rows of one reference account copied to another of the same revision:
// one statement per table instead of one per row.
void copyAccountRows(DbConnection &connection, qint32 from, qint32 to)
{
    for (const TableDef *table : TableCatalog::perAccountTables()) {
        QStringList others = table->columnNames();
        // AccountId is taken out of the copied columns because the SELECT supplies the new
        // account's id in its place.
        others.removeIf([](const QString &name) { return name == AccountIdColumn; });
        const QString columns = table->quotedColumns(others);
        // %2 and %3 each appear twice, so the insert and select lists stay in the same order. The
        // first bound value is the target id and the second the source id; swapping them would
        // read from the wrong account.
        connection.exec(
            QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, %3 FROM %1 WHERE %2 = ?")
                .arg(TableCatalog::quoted(table->name), table->quotedColumn(AccountIdColumn), columns),
            { to, from });
    }
}

} // namespace

namespace FactoryDefaults
{

QList<int> panelTypes()
{
    return { 13, 15, 16, 17, 21, 22, 23, 24, 25 };
}

QList<int> panelRevisions()
{
    // The revisions the communications server transfers: 1.3 to 1.5 and 1.6.
    return { 3, 4, 5, 6 };
}

// Type and revision are zero-padded to two digits, so type 13 with revision 6 gives "99991306".
// The padding keeps the numbers eight characters long and distinct for the listed types and
// revisions.
QString accountNumber(int panelType, int panelRevision)
{
    return QStringLiteral("9999%1%2")
        .arg(panelType, 2, 10, QLatin1Char('0'))
        .arg(panelRevision, 2, 10, QLatin1Char('0'));
}

// Out-of-range general types return 0, so loops over the count simply do nothing. Revisions 3 to 5
// use the middle row of SpecificTypes, 6 and up the last, and lower ones the first.
int specificTypeCount(int panelRevision, int generalType)
{
    if (generalType < 0 || generalType > 19)
        return 0;
    const int table = panelRevision >= 6 ? 2 : (panelRevision >= 3 ? 1 : 0);
    return SpecificTypes[table][generalType];
}

// The setting is read again on each call. A missing one yields the built-in code quietly; one that
// fails the pattern is logged and replaced by it.
QString defaultGlobalAccessCode()
{
    static const QString shipped = QStringLiteral("6817");
    const QString value = QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"))
                              .value(QStringLiteral("DefaultGlobalAccessCode"), shipped)
                              .toString();
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(value).hasMatch()) {
        qCWarning(lcFactoryDefaults) << "DefaultGlobalAccessCode is not 4 decimal digits; using" << shipped;
        return shipped;
    }
    return value;
}

void seed(DbConnection &connection)
{
    for (int revision : panelRevisions()) {
        // Reset for each revision, since event lists, LED count and pager id can differ between
        // revisions and rows must not be copied across them.
        qint32 first = -1;
        for (int type : panelTypes()) {
            const qint32 accountId = insertCustomer(connection, type, revision);
            // The first type's inserts must all finish before the next type is handled, because
            // the copy takes whatever rows exist by then. Inserts for a further per-account table
            // belong in this branch, and reach the other eight types only if perAccountTables()
            // lists that table.
            if (first < 0) {
                insertSystem(connection, accountId, revision);
                insertPartitions(connection, accountId);
                insertEventMasks(connection, accountId, revision);
                if (isRevision16(revision))
                    insertGlobalAccessCode(connection, accountId);
                first = accountId;
            } else {
                copyAccountRows(connection, first, accountId);
            }
        }
    }
}

} // namespace FactoryDefaults
