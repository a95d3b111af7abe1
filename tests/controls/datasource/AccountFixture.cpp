/*
 * Fills a database with one account whose rows fit together. create() writes the customer row
 * first, because the AccountId read back from it goes into the rows of the other tables, then
 * walks the catalog's per-account tables. For each table layoutOf() gives the natural keys, and
 * the remaining columns get a System count, an access code or a value computed from kind, row and
 * column. Nothing is random, and rowCount() uses the same layout as create(), so tests can work
 * out what to expect.
 */
#include "AccountFixture.h"

#include "schema/TableCatalog.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace
{

using Keys = QList<QVariantList>; // one natural-key tuple per row

// The rows of one table: keys.at(r) holds the values of keyColumns for row r. The two are matched
// by position, so a tuple must be as long as keyColumns.
struct Layout {
    QStringList keyColumns;
    Keys keys;
};

// Both ends are included: range(1, 3) gives three one-value tuples. A last below first gives none,
// so a limit of 0 leaves the table empty.
Keys range(int first, int last)
{
    Keys keys;
    for (int i = first; i <= last; ++i)
        keys.append(QVariantList { i });
    return keys;
}

// Every tuple of the partitions 1..partitions with the numbers first..last.
Keys perPartition(int partitions, int first, int last)
{
    Keys keys;
    for (int p = 1; p <= partitions; ++p) {
        for (int n = first; n <= last; ++n)
            keys.append(QVariantList { p, n });
    }
    return keys;
}

// Column names must be spelled as in the catalog: create() looks them up case-sensitively and
// fills a column it does not find here with a generated value. A table without an entry ends the
// run at qFatal(), so a per-account table added to the catalog needs one.
Layout layoutOf(const QString &table, const AccountFixture::Limits &l)
{
    const auto cols = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *name : names)
            list.append(QString::fromLatin1(name));
        return list;
    };
    // One row without key columns: the single empty tuple makes create() loop once, where an empty
    // list would write nothing.
    if (table == QLatin1String("tblSystem"))
        return { QStringList(), Keys { QVariantList() } };
    if (table == QLatin1String("tblPartition"))
        return { cols({ "PartitionNumber" }), range(1, l.partitions) };
    // The number of phones does not depend on the limits: 4 of type 0, 2 of type 1 and 16 of type
    // 2 make 22 rows.
    if (table == QLatin1String("tblPhone")) {
        Keys keys;
        for (int id = 1; id <= 4; ++id)
            keys.append(QVariantList { 0, id });
        for (int id = 1; id <= 2; ++id)
            keys.append(QVariantList { 1, id });
        for (int id = 1; id <= 16; ++id)
            keys.append(QVariantList { 2, id });
        return { cols({ "Type", "ID" }), keys };
    }
    if (table == QLatin1String("tblAccess"))
        return { cols({ "Id" }), range(1, l.accessCodes) };
    if (table == QLatin1String("tblSensor"))
        return { cols({ "SensorNumber" }), range(1, l.sensors) };
    if (table == QLatin1String("tblBuddy"))
        return { cols({ "SensorNumber" }), range(1, l.buddies) };
    if (table == QLatin1String("tblAccessoryModules")) {
        Keys keys;
        for (int unit = 1; unit <= l.docketts; ++unit)
            keys.append(QVariantList { 1, unit });
        for (int unit = 1; unit <= l.busModules; ++unit)
            keys.append(QVariantList { 2, unit });
        return { cols({ "FamilyType", "UnitNumber" }), keys };
    }
    if (table == QLatin1String("tblBusModuleText"))
        return { cols({ "Index" }), range(1, l.busModuleTexts) };
    if (table == QLatin1String("tblHistoryBuffer"))
        return { cols({ "EventNumber" }), range(1, l.historyEvents) };
    // Partition 0 holds general types 15 to 19, the partitions from 1 up hold 1 to 14. The typical
    // limits give 5 * 2 + 2 * 14 * 2 = 66 rows.
    if (table == QLatin1String("tblEventReportingMask")) {
        Keys keys;
        for (int general = 15; general <= 19; ++general) {
            for (int specific = 0; specific < l.specificTypesPerEvent; ++specific)
                keys.append(QVariantList { 0, general, specific });
        }
        for (int p = 1; p <= l.partitions; ++p) {
            for (int general = 1; general <= 14; ++general) {
                for (int specific = 0; specific < l.specificTypesPerEvent; ++specific)
                    keys.append(QVariantList { p, general, specific });
            }
        }
        return { cols({ "PartitionNumber", "GeneralType", "SpecificType" }), keys };
    }
    // Specific types count from 0, hence the minus one: a limit of 3 gives 0, 1 and 2 in each
    // partition.
    if (table == QLatin1String("tblEventAlarmPriority"))
        return { cols({ "PartitionNumber", "SpecificType" }),
            perPartition(l.partitions, 0, l.alarmSpecificTypes - 1) };
    if (table == QLatin1String("tblAuthorityLevels"))
        return { cols({ "PartitionNumber", "AuthorityLevel" }), perPartition(l.partitions, 1, 8) };
    if (table == QLatin1String("tblProgrammableGroup"))
        return { cols({ "GroupNumber" }), range(1, l.programmableGroups) };
    if (table == QLatin1String("tblOutputStatement"))
        return { cols({ "OutputStatementNumber" }), range(1, l.outputStatements) };
    // perPartition() serves for statements here: its first number is the statement, so 2
    // statements give 16 rows, 8 conditions each.
    if (table == QLatin1String("tblOutputConditions"))
        return { cols({ "OutputStatementNumber", "ConditionNumber" }),
            perPartition(l.outputStatements, 1, 8) };
    if (table == QLatin1String("tblFixedOutputs"))
        return { cols({ "PartitionNumber", "OutputType" }), perPartition(l.partitions, 0, 2) };
    if (table == QLatin1String("tblMenuOutputControl"))
        return { cols({ "PartitionNumber", "OutputNumber" }), perPartition(l.partitions, 1, l.menuOutputs) };
    if (table == QLatin1String("tblSchedule"))
        return { cols({ "PartitionNumber", "ScheduleNumber" }), perPartition(l.partitions, 1, l.schedules) };
    // ObjectType 0 is keyed by partition and menu output, ObjectType 1 by access code under
    // partition 0. The typical limits give 2 * 40 + 3 = 83 rows.
    if (table == QLatin1String("tblAction")) {
        Keys keys;
        for (int p = 1; p <= l.partitions; ++p) {
            for (int output = 1; output <= l.menuOutputs; ++output)
                keys.append(QVariantList { p, 0, output });
        }
        for (int code = 1; code <= l.accessCodes; ++code)
            keys.append(QVariantList { 0, 1, code });
        return { cols({ "PartitionNumber", "ObjectType", "ObjectNumber" }), keys };
    }
    if (table == QLatin1String("tblHoliday")) {
        Keys keys;
        for (int p = 1; p <= l.partitions; ++p) {
            for (int list = 1; list <= l.holidayLists; ++list) {
                for (int h = 1; h <= l.holidaysPerList; ++h)
                    keys.append(QVariantList { p, list, h });
            }
        }
        return { cols({ "PartitionNumber", "ListNumber", "HolidayNumber" }), keys };
    }
    if (table == QLatin1String("tblLED"))
        return { cols({ "LEDindex" }), range(1, l.leds) };
    qFatal("AccountFixture: no layout for %s", qPrintable(table));
}

// The System columns that must agree with the other tables.
QVariant systemValue(const QString &column, const AccountFixture::Limits &l)
{
    // Keys are lower case because the column name is lowered before the lookup; an entry with a
    // capital would never be found. The table is built once, on the first call.
    static const QHash<QString, std::function<int(const AccountFixture::Limits &)>> counts = {
        { QStringLiteral("partitioncount"), [](const auto &x) { return x.partitions; } },
        { QStringLiteral("sensorcount"), [](const auto &x) { return x.sensors; } },
        { QStringLiteral("accesscodecount"), [](const auto &x) { return x.accessCodes; } },
        { QStringLiteral("buddycount"), [](const auto &x) { return x.buddies; } },
        { QStringLiteral("dockettcount"), [](const auto &x) { return x.docketts; } },
        { QStringLiteral("trannelmodulecount"), [](const auto &x) { return x.busModules; } },
        { QStringLiteral("tranneltextidcount"), [](const auto &x) { return x.busModuleTexts; } },
        { QStringLiteral("eventcount"), [](const auto &x) { return x.historyEvents; } },
        { QStringLiteral("schedulecount"), [](const auto &x) { return x.schedules; } },
        { QStringLiteral("programmableoutputstatementcount"),
            [](const auto &x) { return x.outputStatements; } },
        { QStringLiteral("holidaylistcount"), [](const auto &x) { return x.holidayLists; } },
        { QStringLiteral("holidaysperlistcount"), [](const auto &x) { return x.holidaysPerList; } },
        { QStringLiteral("ledcount"), [](const auto &x) { return x.leds; } },
    };
    const auto it = counts.constFind(column.toLower());
    if (it != counts.constEnd())
        return it.value()(l);
    if (column.compare(QLatin1String("AccessCodeLength"), Qt::CaseInsensitive) == 0)
        return 4;
    if (column.compare(QLatin1String("PagerId"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("00007");
    if (column.compare(QLatin1String("TimeOffset"), Qt::CaseInsensitive) == 0)
        return 2;
    // An invalid QVariant tells create() to fall back on valueFor().
    return {};
}

// Access codes as the editor accepts them: the system's code length, and
// each code its own, so no two codes of a partition collide.
QString accessCode(int row, const AccountFixture::Limits &l)
{
    // Zeros are added on the left, so row 7 gives "0007". The length is a minimum, so codes stay
    // at four digits only up to row 9999.
    const int length = systemValue(QStringLiteral("AccessCodeLength"), l).toInt();
    return QStringLiteral("%1").arg(row, length, 10, QLatin1Char('0'));
}

// Matches names exactly, unlike systemValue(). An invalid result again means that the caller
// generates a value.
QVariant customerValue(const QString &column, const QString &accountNumber)
{
    if (column == QLatin1String("DownloaderAccountNumber"))
        return accountNumber;
    if (column == QLatin1String("PanelType"))
        return 25;
    if (column == QLatin1String("PanelRevision"))
        return 6;
    if (column == QLatin1String("Folder"))
        return QStringLiteral("Dealer");
    return {};
}

// Prepares the statement once and runs it for each row, binding by position, so a row must hold
// one value per table column in catalog order. The first failure throws and leaves the remaining
// rows unwritten.
void insertRows(DbConnection &connection, const TableDef &table, const QList<QVariantList> &rows)
{
    QStringList marks;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery query(connection.database());
    const QString sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(TableCatalog::quoted(table.name), TableCatalog::quotedList(table.columnNames()),
                  marks.join(QStringLiteral(", ")));
    if (!query.prepare(sql))
        throw connection.classify(query.lastError(), table.name);
    for (const QVariantList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            query.bindValue(int(i), row.at(i));
        if (!query.exec())
            throw connection.classify(query.lastError(), table.name);
    }
}

} // namespace

// Sets each field of Limits; one added later keeps its small default unless it is set here too.
// Products grow large: tblOutputConditions gets 255 * 8 = 2040 rows.
AccountFixture::Limits AccountFixture::maximal()
{
    Limits l;
    l.partitions = 8;
    l.sensors = 1000;
    l.accessCodes = 1000;
    l.buddies = 4;
    l.docketts = 8;
    l.busModules = 250;
    l.busModuleTexts = 255;
    l.historyEvents = 1000;
    l.specificTypesPerEvent = 16;
    l.alarmSpecificTypes = 39;
    l.programmableGroups = 96;
    l.outputStatements = 255;
    l.schedules = 32;
    l.holidayLists = 4;
    l.holidaysPerList = 32;
    l.leds = 255;
    l.menuOutputs = 40;
    return l;
}

QVariant AccountFixture::valueFor(const ColumnDef &column, int row, int columnIndex)
{
    // 31 is odd and shares no factor with 100 or 256, so within a column a Flag alternates from
    // row to row, an Integer repeats after 100 rows and a Byte after 256.
    const int seed = row * 31 + columnIndex;
    switch (column.kind) {
    case ColumnKind::Flag:
        return seed % 2 ? -1 : 0;
    case ColumnKind::Byte:
        return seed % 256;
    case ColumnKind::Integer:
        return seed % 100;
    case ColumnKind::Word:
        return (row * 257 + columnIndex) % 65536;
    case ColumnKind::Long:
        return row * 1000 + columnIndex;
    case ColumnKind::Text: {
        const QString text = QStringLiteral("R%1 C%2").arg(row).arg(columnIndex);
        // Cutting can remove what tells values apart: "R12 C3" at size 2 becomes "R1", the same as
        // row 1.
        return column.size > 0 ? text.left(column.size) : text;
    }
    case ColumnKind::Digits: {
        const int width = column.size > 0 ? qMin(column.size, 8) : 8;
        // Keeps the last digits, which change from row to row: seed 95 at width 4 gives "0095". A
        // size above 8 still gives 8 digits.
        return QStringLiteral("%1").arg(seed % 100000000, 8, 10, QLatin1Char('0')).right(width);
    }
    case ColumnKind::PanelText: {
        QString hex = QStringLiteral("%1%2")
                          .arg(row % 256, 2, 16, QLatin1Char('0'))
                          .arg(columnIndex % 256, 2, 16, QLatin1Char('0'))
                          .toUpper();
        hex += QStringLiteral("1A2B3C");
        // Rounds an odd size down so that the text stays whole hex pairs: row 1, column 10 gives
        // "010A1A2B3C", and a size of 5 leaves "010A".
        return column.size > 0 ? hex.left(column.size - column.size % 2) : hex;
    }
    case ColumnKind::DeviceId:
        // Row 1, column 2 gives 256 + 4099 + 34 = 4389, written "001125". The modulus keeps the
        // number within six hex digits.
        return QStringLiteral("%1")
            .arg((256 + row * 4099 + columnIndex * 17) % 0xFFFFFF, 6, 16, QLatin1Char('0'))
            .toUpper();
    case ColumnKind::Memo:
        // Carries both kinds of quote, so a value pasted into SQL text instead of bound would
        // break the statement.
        return QStringLiteral("Notes of row %1, it's \"quoted\"").arg(row);
    case ColumnKind::DateTime:
        return QDateTime(QDate(2024, 1, 1).addDays(row % 300), QTime(10, columnIndex % 60, 5));
    case ColumnKind::Date:
        return QDateTime(QDate(2024, 1, 1).addDays(row % 300), QTime(0, 0));
    case ColumnKind::Time:
        // 30 December 1899 is day zero of OLE Automation dates, the usual date part of a value
        // that holds only a time.
        return QDateTime(QDate(1899, 12, 30), QTime(row % 24, columnIndex % 60));
    }
    return {};
}

int AccountFixture::rowCount(const QString &table, const Limits &limits)
{
    return int(layoutOf(table, limits).keys.size());
}

qint32 AccountFixture::createCustomer(DbConnection &connection, const QString &accountNumber)
{
    const TableDef *customer = TableCatalog::table(QStringLiteral("tblCustomer"));
    QStringList columns;
    QVariantList values;
    for (qsizetype c = 0; c < customer->columns.size(); ++c) {
        const ColumnDef &column = customer->columns.at(c);
        if (column.name == customer->autoNumberColumn)
            continue;
        QVariant value = customerValue(column.name, accountNumber);
        if (!value.isValid())
            value = valueFor(column, 1, int(c));
        columns.append(column.name);
        values.append(value);
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    connection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(TableCatalog::quoted(customer->name), TableCatalog::quotedList(columns),
                            marks.join(QStringLiteral(", "))),
        values);
    // Finds the new row by its account number, so that number must not be in the table already.
    return connection
        .scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(TableCatalog::quoted(QStringLiteral("AccountId")), TableCatalog::quoted(customer->name),
                    TableCatalog::quoted(QStringLiteral("DownloaderAccountNumber"))),
            { accountNumber })
        .toInt();
}

qint32 AccountFixture::create(DbConnection &connection, const QString &accountNumber, const Limits &limits)
{
    DbTransaction transaction(connection);
    const qint32 accountId = createCustomer(connection, accountNumber);
    for (const TableDef *table : TableCatalog::perAccountTables()) {
        const Layout layout = layoutOf(table->name, limits);
        QList<QVariantList> rows;
        rows.reserve(layout.keys.size());
        // r counts from 0 but values are generated for r + 1, so in tblAccess the row with Id 3
        // gets the code "0003".
        for (qsizetype r = 0; r < layout.keys.size(); ++r) {
            QVariantList row;
            for (qsizetype c = 0; c < table->columns.size(); ++c) {
                const ColumnDef &column = table->columns.at(c);
                // The order of the tests below matters: the account and the natural keys go first,
                // so no generated value can replace them and break the match between tables.
                const qsizetype key = layout.keyColumns.indexOf(column.name);
                if (column.name == QLatin1String("AccountId"))
                    row.append(accountId);
                else if (key >= 0)
                    row.append(layout.keys.at(r).at(key));
                else if (table->name == QLatin1String("tblSystem")
                    && systemValue(column.name, limits).isValid())
                    row.append(systemValue(column.name, limits));
                else if (table->name == QLatin1String("tblAccess")
                    && column.name == QLatin1String("CodeDigits"))
                    row.append(accessCode(int(r) + 1, limits));
                else
                    row.append(valueFor(column, int(r) + 1, int(c)));
            }
            rows.append(row);
        }
        insertRows(connection, *table, rows);
    }
    // Reached only when all rows went in; an exception on the way skips the commit.
    transaction.commit();
    return accountId;
}
