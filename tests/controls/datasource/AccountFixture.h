#pragma once

#include "platform/db/DbConnection.h"

#include <QString>
#include <QVariant>

struct ColumnDef;

// An account of revision 1.6 whose programming fills every per-account
// table, every column with a value of its kind that differs from row to row.
// The table catalog supplies the columns; only the natural keys of each
// table and the System counts are laid out here, so that the rows agree with
// each other (PartitionCount partition rows, 8 conditions per statement,
// 40 menu outputs per partition, ...).
class AccountFixture
{
public:
    // How many of each thing the account holds (the tblSystem counts).
    struct Limits {
        int partitions = 2;
        int sensors = 3;
        int accessCodes = 3;
        int buddies = 2;
        int docketts = 2;
        int busModules = 2;
        int busModuleTexts = 2;
        int historyEvents = 3;
        int specificTypesPerEvent = 2; // event reporting masks per general type
        int alarmSpecificTypes = 3; // alarm priorities per partition
        int programmableGroups = 2;
        int outputStatements = 2;
        int schedules = 2; // per partition
        int holidayLists = 2;
        int holidaysPerList = 2;
        int leds = 2;
        int menuOutputs = 40; // per partition
    };
    // A small account that still fills every table.
    static Limits typical() { return {}; }
    // Every count at the highest the panels offer.
    static Limits maximal();

    // Adds the tblCustomer row of accountNumber and the account's rows in
    // every per-account table, in one transaction; returns the AccountId.
    // Throws DbError.
    static qint32 create(
        DbConnection &connection, const QString &accountNumber, const Limits &limits = typical());
    // Adds only the tblCustomer row (for the destination of a copy).
    static qint32 createCustomer(DbConnection &connection, const QString &accountNumber);

    // A value of the column's kind; different rows and columns get different
    // values where the kind allows.
    static QVariant valueFor(const ColumnDef &column, int row, int columnIndex);
    // The number of rows create() writes into table.
    static int rowCount(const QString &table, const Limits &limits = typical());
};
