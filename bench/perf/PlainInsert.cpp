/*
 * Copies an account's rows, table by table in the caller's order, into a newly created account and
 * reports how many rows and seconds that took. All source rows are held in memory and the new
 * account exists before the clock starts. The timed part is one transaction, from its beginning
 * through its commit.
 */
#include "PlainInsert.h"

#include "controls/datasource/AccountFixture.h"
#include "schema/TableCatalog.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

PlainInsert::Result PlainInsert::copy(
    DbConnection &db, qint32 fromAccountId, const QStringList &tables, const QString &toAccountNumber)
{
    // Read first, so that only the inserts are timed.
    struct TableRows {
        const TableDef *table;
        QList<QVariantList> rows;
    };
    QList<TableRows> all;
    for (const QString &name : tables) {
        const TableDef *table = TableCatalog::table(name);
        TableRows t { table, {} };
        QSqlQuery query = db.exec(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(TableCatalog::quotedList(table->columnNames()), TableCatalog::quoted(table->name),
                    TableCatalog::quoted(QStringLiteral("AccountId"))),
            { fromAccountId });
        // Values are kept by position: the SELECT names the columns in the table's order, and the
        // INSERT below uses the same list.
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < table->columns.size(); ++i)
                row << query.value(i);
            t.rows << row;
        }
        all << t;
    }
    const qint32 to = AccountFixture::createCustomer(db, toAccountNumber);

    Result result;
    QElapsedTimer timer;
    timer.start();
    db.beginTransaction();
    for (const TableRows &t : std::as_const(all)) {
        QStringList marks;
        for (qsizetype i = 0; i < t.table->columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery insert(db.database());
        // Prepared once per table, so a row costs only binding and execution. Three columns give
        // "?, ?, ?".
        insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(TableCatalog::quoted(t.table->name), TableCatalog::quotedList(t.table->columnNames()),
                    marks.join(QStringLiteral(", "))));
        // Only this column changes on the way; the others are written as they were read.
        const int accountAt = t.table->columnIndex(QStringLiteral("AccountId"));
        for (const QVariantList &row : t.rows) {
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, i == accountAt ? QVariant(to) : row.at(i));
            if (!insert.exec())
                throw db.classify(insert.lastError(), t.table->name);
            ++result.rows;
        }
    }
    db.commit();
    // Read after the commit, so its cost is part of the figure.
    result.seconds = timer.nsecsElapsed() / 1e9;
    return result;
}
