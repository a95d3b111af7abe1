#pragma once

#include "TableDef.h"
#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every table of the database, declared once: columns with their kinds,
// keys, autonumber, natural keys and what is deleted with an account. The
// DDL of either dialect, the copy, cache, import and validation code read
// it instead of repeating column lists.
class TableCatalog
{
public:
    // Every table, in the order in which they are created (tblCustomer before
    // the tables that refer to it).
    static const QList<TableDef> &tables();
    // The table of that name (without regard to case), or nullptr.
    static const TableDef *table(const QString &name);
    static QStringList tableNames();
    // The 21 tables of an account's panel programming, in catalog order.
    static QList<const TableDef *> perAccountTables();

    // CREATE TABLE and CREATE UNIQUE INDEX statements for every table.
    static QStringList ddl(Dialect dialect);
    static QStringList ddl(const TableDef &table, Dialect dialect);

    // An identifier in double quotes (many names are reserved words or begin
    // with a digit), embedded quotes doubled.
    static QString quoted(const QString &identifier);
    // Quoted identifiers joined by ", ".
    static QString quotedList(const QStringList &identifiers);
};
