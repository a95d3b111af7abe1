#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// How every program treats a column's value. The SQL type of each kind is
// chosen by the DDL generator for the dialect; callers (copy, cache, import,
// validation) decide conversions and checks by the kind.
enum class ColumnKind {
    Flag, // Yes/No: small integer, -1 true, any non-zero read as true
    Byte, // integer 0..255
    Integer, // small integer: codes and value sets (16-bit)
    Word, // integer holding a 16-bit unsigned value
    Long, // 32-bit integer
    Text, // free text of at most size characters
    Digits, // text of at most size decimal digits (or the panel's dial characters)
    PanelText, // the panel's text bytes as upper-case hexadecimal, NULL when empty; size = most hex digits
    DeviceId, // 24-bit bus device identifier as exactly 6 upper-case hexadecimal digits
    Memo, // text of any length
    DateTime, // date and time
    Date, // date of which the day is used
    Time // date/time of which hours and minutes are used
};

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Long;
    int size = 0; // most characters for the text kinds; 0 = unbounded
    bool nullable = true;
    QVariant defaultValue; // invalid: no default
    bool caseInsensitive = false; // compared and kept unique without regard to letter case

    bool isText() const; // Text, Digits, PanelText, DeviceId, Memo
    bool isNumber() const; // Flag, Byte, Integer, Word, Long
    bool isDateTime() const; // DateTime, Date, Time
};

struct UniqueIndex {
    QString name;
    QStringList columns;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // the update criteria of key-only updates; empty when the table has none
    QString autoNumberColumn; // assigned by the database on insert; empty when none
    QStringList naturalKey; // what tells two rows apart; for per-account tables after AccountId
    // One of the 21 tables that hold an account's panel programming.
    bool isPerAccount = false;
    // The table's AccountId belongs to a tblCustomer row and its rows are
    // deleted with that row (the per-account tables, tblJob, tblCustomerLock).
    bool deletedWithAccount = false;
    QList<UniqueIndex> uniqueIndexes; // besides the primary key

    bool isValid() const { return !name.isEmpty(); }
    QStringList columnNames() const;
    // The column of that name (without regard to case), or nullptr.
    const ColumnDef *column(const QString &name) const;
    int columnIndex(const QString &name) const; // -1 when absent
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }
    // Column names match without regard to case, but PostgreSQL's quoted
    // identifiers do not: SQL names a column as the catalog spells it. These
    // quote the catalog's spelling of each name (a name the table lacks is
    // quoted as given, so the database reports it).
    QString quotedColumn(const QString &name) const;
    QString quotedColumns(const QStringList &names) const; // joined by ", "
};
