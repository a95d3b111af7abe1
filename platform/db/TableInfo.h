#pragma once

#include "DbConnection.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What the database says about one table: its columns with their value
// types, its primary key and its autonumber column. Record sets use it to
// know which fields they may write back and how to find a row again.
struct TableInfo {
    struct Column {
        QString name;
        QMetaType type;
        bool autoNumber = false;
        int maxLength = -1; // characters a text column is declared to hold; -1 when unbounded
    };

    QString name; // as the database spells it
    QList<Column> columns;
    QStringList primaryKey;

    bool exists() const { return !columns.isEmpty(); }
    int indexOf(const QString &column) const; // without regard to case; -1 when absent
    QString autoNumberColumn() const;

    // Reads the table's description; a table that does not exist gives an
    // empty TableInfo. Throws DbError when the catalog cannot be read.
    // A description is read from the catalog once per connection and kept
    // until a statement of the connection changes the schema; on SQLite
    // also until another connection does (the schema version tells).
    static TableInfo read(DbConnection &connection, const QString &table);

    // The value type of a declared column type (SQLite's type names).
    static QMetaType typeOfDeclared(const QString &declaredType);
    // The characters a declared character type holds ("VARCHAR(4)",
    // "character varying(4)"); -1 for any other type or no size.
    static int lengthOfDeclared(const QString &declaredType);
};

// What TableInfo::read() keeps of one connection's tables.
struct TableInfoCache {
    QHash<QString, TableInfo> tables; // by the name asked for
    qint64 schemaVersion = -1; // SQLite's schema version when they were read

    void clear()
    {
        tables.clear();
        schemaVersion = -1;
    }
};
