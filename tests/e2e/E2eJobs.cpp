/*
 * Writes test accounts and due jobs straight into the database, then reads back what a run left
 * there. An account must exist with its customer and system rows before makeReachable updates
 * them, and insertDueJob then queues a call for it. The name lists steer the rest: movedGroups
 * sets the job's transfer columns, while movedTables and recordTables decide what tables() dumps
 * and how it renders the cells. tables() turns rows into text with fixed cell positions, which
 * differences() relies on to compare two accounts. countsOf carries an account's counts over into
 * a simulated panel's memory.
 */
#include "E2eJobs.h"

#include "controls/datasource/AccountFixture.h"
#include "schema/TableCatalog.h"
#include "server/groups/CarriedValues.h"
#include "server/groups/EventMaskRows.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace E2eJobs
{
namespace
{

QString q(const QString &name)
{
    return TableCatalog::quoted(name);
}

// The tblSystem columns of the panel's count items 1 to 14, in item order.
const QStringList kCountColumns
    = { "AccessCodeCount", "SensorCount", "TrannelModuleCount", "EventCount", "PartitionCount",
          "ScheduleCount", "ProgrammableOutputStatementCount", "HolidayListCount", "HolidaysPerListCount",
          "TrannelTextIdCount", "TrannelPortCount", "DockettCount", "BuddyCount", "LEDCount" };

// The panel group of the settings a bus module's record announces: uploads
// read them, downloads leave them as they are.
constexpr uint16_t kModuleSettings = 15;

// A value as what it means: flags as true or false (any non-zero is true),
// times by their hour and minute. A chime travels as on or off.
QString text(const ColumnDef &column, const QVariant &value)
{
    // Null is tested first because toInt() would turn it into 0, and a missing value would then
    // read the same as false or off.
    if (value.isNull())
        return QStringLiteral("NULL");
    // Chime is picked by name ahead of its kind, so stored values 1 and 3 both read "on" and
    // compare equal.
    if (column.name == QLatin1String("Chime"))
        return value.toInt() != 0 ? QStringLiteral("on") : QStringLiteral("off");
    switch (column.kind) {
    case ColumnKind::Flag:
        return value.toInt() != 0 ? QStringLiteral("true") : QStringLiteral("false");
    // Date and seconds are dropped: 08:30:00 on one day and 08:30:15 on another both give "08:30".
    case ColumnKind::Time:
        return value.toDateTime().time().toString(QStringLiteral("HH:mm"));
    default:
        // Qt::ISODate writes whole seconds, so a difference in milliseconds does not show.
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toString(Qt::ISODate);
        return value.toString();
    }
}

} // namespace

void makeReachable(DbConnection &db, qint32 accountId, const QString &accountNumber)
{
    // The %n markers take quoted names and the ? markers take the bound values in order. An UPDATE
    // that matches no row changes nothing, so the account's tblCustomer row has to exist by now.
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
                .arg(q(QStringLiteral("tblCustomer")), q(QStringLiteral("PanelPhoneNumberLine1")),
                    q(QStringLiteral("PanelPhoneNumberLine2")), q(QStringLiteral("Folder")),
                    q(QStringLiteral("AccountId"))),
        { phoneOf(accountNumber), QString(), QStringLiteral("Dealer"), accountId });
    // "12345" is also the default accessCode of PanelFarm::Panel; the two must agree if a default
    // panel is to accept the account's code.
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
                .arg(q(QStringLiteral("tblSystem")), q(QStringLiteral("DownLoaderAccessCode")),
                    q(QStringLiteral("DealerAccessCode")), q(QStringLiteral("DealerCodeLastLoad")),
                    q(QStringLiteral("AccountId"))),
        { QStringLiteral("12345"), QString(), QString(), accountId });
}

// tables() renders the rows of these tables through CarriedValues::carried; other tables go
// through text().
const QStringList &recordTables()
{
    // The list is built on the first call and lives until the program ends, so callers may keep
    // the reference. The other lists here work the same way.
    static const QStringList tables { "tblMenuOutputControl", "tblSchedule", "tblEventReportingMask",
        "tblEventAlarmPriority", "tblHoliday", "tblLED", "tblAuthorityLevels", "tblAccessoryModules",
        "tblBusModuleText", "tblAction", "tblOutputStatement", "tblOutputConditions", "tblFixedOutputs" };
    return tables;
}

// insertDueJob looks the catalog's column names up here with case-sensitive matching. A
// TransferMode column that is not listed gets mode 2, so a new group has to be added before a job
// moves it.
const QStringList &movedGroups()
{
    // Every group of a panel; the programmable groups live in the database alone.
    static const QStringList columns { "PanelTransferMode", "PartitionTransferMode", "PhoneTransferMode",
        "AccessCodeTransferMode", "SensorTransferMode", "MenuOutputTransferMode", "ScheduleTransferMode",
        "EventMaskTransferMode", "AlarmPriorityTransferMode", "HolidayTransferMode", "LEDTransferMode",
        "ProgramAuthorityTransferMode", "AccessoryTransferMode", "ActionTransferMode",
        "ProgramOutputTransferMode", "FixedOutputsTransferMode", "HistoryTransferMode" };
    return columns;
}

// A table missing from this list is left out of the dump for both accounts, so differences in it
// never reach a comparison.
const QStringList &movedTables()
{
    static const QStringList tables { "tblSystem", "tblPartition", "tblPhone", "tblAccess", "tblSensor",
        "tblBuddy", "tblMenuOutputControl", "tblSchedule", "tblEventReportingMask", "tblEventAlarmPriority",
        "tblHoliday", "tblLED", "tblAuthorityLevels", "tblAccessoryModules", "tblBusModuleText", "tblAction",
        "tblOutputStatement", "tblOutputConditions", "tblFixedOutputs", "tblHistoryBuffer" };
    return tables;
}

// The entries use the two forms that tables() accepts in leaveOut: a bare name drops a whole
// table, "table.column" drops that column of that table alone.
const QStringList &uploadedOnly()
{
    static const QStringList parts { "tblBuddy", "tblHistoryBuffer", "tblAccessoryModules.NumberInputs",
        "tblAccessoryModules.ResetSmokePower", "tblAccessoryModules.NumberRelayOutputs",
        "tblAccessoryModules.ReceiverNumber", "tblAccessoryModules.TouchPadBrightness" };
    return parts;
}

// PanelFarm::snapshot takes these names and looks them up among the simulator's item groups first,
// then its record groups, so each name has to match one of them exactly.
const QStringList &movedPanelGroups()
{
    static const QStringList groups { "System", "Partition", "Phone", "AccessCode", "Sensor", "MenuOutput",
        "Schedule", "EventMask", "AlarmPriority", "Holiday", "Led", "Authority", "Accessory", "BusText",
        "Action", "Output", "FixedOutput" };
    return groups;
}

QMap<PanelMemory::Key, QByteArray> withoutUploadOnly(QMap<PanelMemory::Key, QByteArray> snapshot)
{
    // Both halves of the key are tested, since the number 15 alone could also match an element of
    // another kind. The map came in by value, so the caller's snapshot keeps its elements.
    snapshot.removeIf([](const auto &element) {
        return element.key().first == PanelMemory::kPanelGroup && element.key().id == kModuleSettings;
    });
    return snapshot;
}

// These are bare column names, so as leaveOut they drop the column from whichever table has it.
// The first fourteen are the columns of kCountColumns, which countsOf copies into the panel
// itself.
const QStringList &notCarried()
{
    // The operators' notes stay in the database alone.
    static const QStringList columns { "AccessCodeCount", "SensorCount", "TrannelModuleCount", "EventCount",
        "PartitionCount", "ScheduleCount", "ProgrammableOutputStatementCount", "HolidayListCount",
        "HolidaysPerListCount", "TrannelTextIdCount", "TrannelPortCount", "DockettCount", "BuddyCount",
        "LEDCount", "TimeOffset", "DLCodeLastLoad", "DealerCodeLastLoad", "DownLoaderAccessCode",
        "DealerAccessCode", "BuddyTransmitId", "Notes" };
    return columns;
}

QString phoneOf(const QString &accountNumber)
{
    // Account "00001234" gives "5551234". Accounts that share their last four digits share a phone
    // number, so accounts used together need different endings; a number shorter than four digits
    // is used whole.
    return QStringLiteral("555") + accountNumber.right(4);
}

// The order matters: create() yields the id that the later steps filter on, and makeReachable
// updates rows that create() has to have written. As an example of the trimming, with 4 partitions
// the rows of ObjectType 1 numbered 0 to 5 are deleted and number 6 stays.
qint32 createFilled(DbConnection &db, const QString &accountNumber)
{
    // Every alarm priority and event mask a panel has, and access codes
    // enough for the panel to keep actions of some of them.
    AccountFixture::Limits limits = AccountFixture::typical();
    limits.alarmSpecificTypes = 39;
    limits.accessCodes = 6;
    const qint32 id = AccountFixture::create(db, accountNumber, limits);
    // The masks are laid out for the same partition count the account was created with; a
    // different count would leave masks that do not fit its partitions.
    EventMaskRows::layOut(db, id, limits.partitions);
    // The panel keeps no action for the access codes below the partition
    // count + 2.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = 1 AND %4 < ?")
                .arg(q(QStringLiteral("tblAction")), q(QStringLiteral("AccountId")),
                    q(QStringLiteral("ObjectType")), q(QStringLiteral("ObjectNumber"))),
        { id, limits.partitions + 2 });
    makeReachable(db, id, accountNumber);
    return id;
}

qint32 createEmpty(DbConnection &db, const QString &accountNumber)
{
    const qint32 id = AccountFixture::createCustomer(db, accountNumber);
    // The system row has to be inserted before makeReachable runs, whose UPDATE would otherwise
    // match nothing and leave the account without its downloader code.
    db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                .arg(q(QStringLiteral("tblSystem")), q(QStringLiteral("AccountId")),
                    q(QStringLiteral("AccessCodeLength"))),
        { id, 4 });
    makeReachable(db, id, accountNumber);
    return id;
}

void insertDueJob(DbConnection &db, qint32 accountId, Direction direction)
{
    const TableDef *job = TableCatalog::table(QStringLiteral("tblJob"));
    // The same number serves as the job's LoadType and as the mode of the groups it moves: 0
    // uploads, 1 downloads.
    const int mode = direction == Direction::Upload ? 0 : 1;
    // The window opens a minute in the past so that the job is due as soon as it is inserted: at
    // 12:00:00 it runs from 11:59:00 to 13:00:00.
    const QDateTime now = QDateTime::currentDateTime();
    // The names and the values below are matched by position, so an entry added to one list needs
    // its partner at the same place in the other.
    QStringList columns { "AccountId", "StartTime", "StopTime", "ConnectionType", "LoadType",
        "AllowEarlyCallin", "PermaJobLoadType", "ClearEventBuffer" };
    QVariantList values { accountId, now.addSecs(-60), now.addSecs(3600), 1, mode, 0, 0, 0 };
    // The transfer columns come from the table's definition, so a group that the job does not move
    // still gets an explicit mode.
    for (const ColumnDef &c : job->columns) {
        if (c.name.endsWith(QLatin1String("TransferMode"))) {
            columns << c.name;
            // The panel's history is only ever read.
            const bool moved = movedGroups().contains(c.name)
                && (direction == Direction::Upload || c.name != QLatin1String("HistoryTransferMode"));
            // Mode 2 means "don't transfer". An upload job gets 0 for both HistoryTransferMode and
            // SensorTransferMode; a download job gets 2 for the history and 1 for the sensors.
            values << (moved ? mode : 2);
        }
    }
    // One marker is made per column, since the number of columns follows from the catalog.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(q(job->name), job->quotedColumns(columns), marks.join(QStringLiteral(", "))),
        values);
}

int count(DbConnection &db, const QString &table, const QString &where, const QVariantList &values)
{
    // The condition goes into the SQL as it stands, so it must already hold quoted names and a ?
    // for each entry of values, in the same order.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QSqlQuery query = db.exec(sql, values);
    // COUNT(*) yields a row even when nothing matches, so 0 means no matching rows while -1 means
    // the query gave no result.
    return query.next() ? query.value(0).toInt() : -1;
}

QStringList logRows(DbConnection &db, const QString &accountNumber)
{
    // Log rows are found by the account number as text, not by AccountId, and the order by Id
    // makes the returned sequence repeatable.
    QSqlQuery query = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                  .arg(q(QStringLiteral("Description")), q(QStringLiteral("tblLog")),
                                      q(QStringLiteral("DownloaderAccountNumber")), q(QStringLiteral("Id"))),
        { accountNumber });
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

PanelMemory countsOf(DbConnection &db, qint32 accountId)
{
    const TableDef *system = TableCatalog::table(QStringLiteral("tblSystem"));
    // The columns are selected in the order of kCountColumns, so result column j belongs to count
    // item j + 1.
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(system->quotedColumns(kCountColumns), q(system->name), q(QStringLiteral("AccountId"))),
        { accountId });
    PanelMemory memory;
    // Without a system row the memory stays blank; even the buddy transmitter id below is not set.
    if (!query.next())
        return memory;
    for (int j = 0; j < kCountColumns.size(); ++j) {
        // The access-code slots are numbered from 0: one more slot than codes.
        const int v = query.value(j).toInt() + (j == 0 ? 1 : 0);
        // Counts are stored in two bytes, low byte first: 300 (0x012C) becomes 2C 01. An
        // AccessCodeCount of 6 is first raised to 7 and becomes 07 00. A NULL count reads as 0.
        memory.setValue({ PanelMemory::kCountItems, uint16_t(j + 1), {} },
            QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF));
    }
    // Every panel answers with its buddy transmitter id.
    memory.setValue({ PanelMemory::kPanelGroup, 19, {} }, QByteArray("\x9A\x7B\x2C", 3));
    return memory;
}

QMap<QString, QStringList> tables(DbConnection &db, qint32 accountId, const QStringList &leaveOut)
{
    QMap<QString, QStringList> all;
    for (const TableDef *table : TableCatalog::perAccountTables()) {
        // The moved tables must match in exact case, whereas leaveOut ignores case.
        if (!movedTables().contains(table->name) || leaveOut.contains(table->name, Qt::CaseInsensitive))
            continue;
        // These are the columns that get written out; the query below still reads the full set.
        QStringList columns;
        for (const ColumnDef &c : table->columns) {
            if (c.name.compare(QLatin1String("AccountId"), Qt::CaseInsensitive) != 0
                && !leaveOut.contains(c.name, Qt::CaseInsensitive)
                && !leaveOut.contains(table->name + u'.' + c.name, Qt::CaseInsensitive))
                columns << c.name;
        }
        // Every column is read: what a record carries of one column can
        // depend on others (a module's capabilities announce its settings).
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(table->quotedColumns(table->columnNames()), q(table->name),
                              q(QStringLiteral("AccountId")));
        // AccountId is left out of the sort key because the WHERE clause already fixes it to one
        // value.
        QStringList key;
        for (const QString &k : table->naturalKey) {
            if (k.compare(QLatin1String("AccountId"), Qt::CaseInsensitive) != 0)
                key << k;
        }
        // Sorting by the natural key puts matching rows of two accounts at the same index, which
        // differences() depends on. A table with no other key column keeps the order the database
        // returns.
        if (!key.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + table->quotedColumns(key);
        QSqlQuery query = db.exec(sql, { accountId });
        const bool record = recordTables().contains(table->name);
        QStringList rows;
        while (query.next()) {
            // The whole row is gathered by column name first, because carried() may need other
            // columns than the one it renders.
            QVariantMap row;
            for (qsizetype i = 0; i < table->columns.size(); ++i)
                row.insert(table->columns.at(i).name, query.value(int(i)));
            // A phone row is a telephone or a pager: the other kind's columns
            // do not travel.
            const bool pager = row.value(QStringLiteral("Type")).toInt() == 2;
            QStringList cells;
            for (const QString &name : std::as_const(columns)) {
                const ColumnDef &column = *table->column(name);
                // In a pager row (Type 2) SpecialPanicReport is masked; in any other phone row
                // CharacterFormat, MaxMessageLength and the columns with "Pager" in their name
                // are.
                const bool otherKind = table->name == QLatin1String("tblPhone")
                    && (pager ? name == QLatin1String("SpecialPanicReport")
                              : name == QLatin1String("CharacterFormat")
                                || name.contains(QLatin1String("Pager"))
                                || name == QLatin1String("MaxMessageLength"));
                QString cell = record ? CarriedValues::carried(table->name, column, row)
                                      : text(column, row.value(name));
                // A masked cell is written as "-" instead of being dropped, so the cells keep
                // their positions from row to row.
                if (otherKind || cell == QLatin1String("skip"))
                    cell = QStringLiteral("-");
                cells << name + u'=' + cell;
            }
            // differences() splits rows at this same separator, so the two must change together.
            rows << cells.join(QStringLiteral("; "));
        }
        // A table without rows is entered too, with an empty list.
        all.insert(table->name, rows);
    }
    return all;
}

// The walk follows the tables of a, so both maps should be made with the same leaveOut.
QStringList differences(const QMap<QString, QStringList> &a, const QMap<QString, QStringList> &b)
{
    QStringList lines;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // A table that b lacks reads as an empty list and is reported as, for example, "5 rows
        // against 0".
        const QStringList other = b.value(it.key());
        if (other.size() != it.value().size()) {
            lines << QStringLiteral("%1: %2 rows against %3")
                         .arg(it.key())
                         .arg(it.value().size())
                         .arg(other.size());
            // With unequal row counts the rows no longer pair up by index, and comparing cells
            // would bury the real difference in noise.
            continue;
        }
        for (qsizetype r = 0; r < other.size(); ++r) {
            const QStringList x = it.value().at(r).split(QStringLiteral("; "));
            const QStringList y = other.at(r).split(QStringLiteral("; "));
            for (qsizetype c = 0; c < x.size() && c < y.size(); ++c) {
                // A line reads like "tblSensor row 2: Chime=on against Chime=off", with rows
                // counted from 0. Both cells go into one arg() call so that a "%4" inside the
                // first cell's text is not replaced by the second.
                if (x.at(c) != y.at(c))
                    lines << QStringLiteral("%1 row %2: %3 against %4")
                                 .arg(it.key())
                                 .arg(r)
                                 .arg(x.at(c), y.at(c));
            }
        }
    }
    return lines;
}
} // namespace E2eJobs
