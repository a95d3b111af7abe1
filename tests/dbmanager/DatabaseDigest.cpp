/*
 * Reduces each catalog table to a row count and a SHA-256 checksum, and words the differences
 * between two such results. Everything is read through the caller's connection, one full query per
 * table.
 */
#include "DatabaseDigest.h"

#include "schema/TableCatalog.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

DatabaseDigest digestOf(DbConnection &connection)
{
    DatabaseDigest digest;
    for (const TableDef &table : TableCatalog::tables()) {
        const QStringList columns = table.columnNames();
        // Sorts by every column, by position ("1, 2, 3"), so equal contents hash alike however the
        // rows are stored.
        QStringList order;
        for (int i = 1; i <= columns.size(); ++i)
            order << QString::number(i);
        QSqlQuery query
            = connection.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(table.quotedColumns(columns), TableCatalog::quoted(table.name),
                                      order.join(QStringLiteral(", "))));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        TableDigest entry;
        while (query.next()) {
            ++entry.rows;
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant value = query.value(i);
                // A null and an empty text must not hash alike.
                hash.addData(value.isNull() ? QByteArrayView("\x01N") : QByteArrayView("\x01V"));
                // The mark before each value and the one after each row keep boundaries in the
                // hash: "ab", "c" and "a", "bc" differ.
                hash.addData(value.toString().toUtf8());
            }
            hash.addData(QByteArrayView("\x02"));
        }
        entry.checksum = hash.result().toHex();
        digest.insert(table.name, entry);
    }
    return digest;
}

QString digestDifference(const DatabaseDigest &expected, const DatabaseDigest &actual)
{
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A table missing from actual gives an entry with 0 rows and an empty checksum, which
        // differs even from that of an empty table.
        const TableDigest other = actual.value(it.key());
        if (!(other == it.value()))
            lines << QStringLiteral("%1: %2 rows expected, %3 found%4")
                         .arg(it.key())
                         .arg(it.value().rows)
                         .arg(other.rows)
                         .arg(other.rows == it.value().rows ? QStringLiteral(" (contents differ)")
                                                            : QString());
    }
    return lines.join(QLatin1Char('\n'));
}
