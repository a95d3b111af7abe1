#pragma once

#include "platform/db/DbConnection.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// What a database holds, table by table, for comparing two databases (or one
// before and after): each catalog table's row count and a checksum over its
// rows in a fixed order.
struct TableDigest {
    qint64 rows = 0;
    QByteArray checksum;

    bool operator==(const TableDigest &other) const = default;
};

using DatabaseDigest = QMap<QString, TableDigest>;

// Every table of the catalog. Throws DbError.
DatabaseDigest digestOf(DbConnection &connection);

// The tables whose digests differ, with their row counts, for a failure message.
QString digestDifference(const DatabaseDigest &expected, const DatabaseDigest &actual);
