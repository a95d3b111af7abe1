#pragma once

#include "DbConnection.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What the database says about one table: its columns with their value
// types, its primary key and its autonumber column. Record sets use it to
// know which fields they may write back and how to find a row again.
struct TableInfo
{
    struct Column
    {
        QString name;
        QMetaType type;
        bool autoNumber = false;
    };

    QString name; // as the database spells it
    QList<Column> columns;
    QStringList primaryKey;

    bool exists() const { return !columns.isEmpty(); }
    int indexOf(const QString &column) const; // without regard to case; -1 when absent
    QString autoNumberColumn() const;

    // Reads the table's description; a table that does not exist gives an
    // empty TableInfo. Throws DbError when the catalog cannot be read.
    static TableInfo read(DbConnection &connection, const QString &table);

    // The value type of a declared column type (SQLite's type names).
    static QMetaType typeOfDeclared(const QString &declaredType);
};
