// Sending a record set's pending changes: RecordSet::updateBatch().

#include "DbLogging.h"
#include "RecordSet.h"
#include "RecordSetShared.h"
#include "TableInfo.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// Prepared statements of one batch, reused for rows that write the same
// columns. A statement is found by its shape (which columns it writes, which
// keys are null), so a row of a known shape costs no SQL text at all.
class Statements
{
public:
    // The connection is held by reference, so it must outlive this object; updateBatch() declares
    // its own copy before the try block.
    explicit Statements(DbConnection &connection)
        : m_connection(connection)
    {
    }

    // The statement of a shape; makeSql builds its text the first time.
    template<typename MakeSql> QSqlQuery &prepared(const QByteArray &shape, MakeSql makeSql)
    {
        // The returned reference points into the hash, and a later insertion may move its entries.
        // Callers finish with a query before they ask for the next one.
        auto it = m_prepared.find(shape);
        if (it == m_prepared.end()) {
            const QString sql = makeSql();
            QSqlQuery query(m_connection.database());
            if (!query.prepare(sql))
                throw m_connection.classify(query.lastError(), sql);
            // Copies of a QSqlQuery share one result, so the stored copy is the statement just
            // prepared. A failed prepare throws above, so it never enters the hash.
            it = m_prepared.insert(shape, query);
        }
        return it.value();
    }

    // Binds values by position from 0 and executes. An empty list leaves earlier bindings alone,
    // which the insert loop relies on because it binds its values itself before calling.
    QSqlQuery &run(QSqlQuery &query, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, DbConnection::bindable(values.at(i)));
        if (!query.exec())
            throw m_connection.classify(query.lastError(), query.lastQuery());
        qCDebug(lcDb) << query.lastQuery();
        return query;
    }

private:
    DbConnection &m_connection;
    QHash<QByteArray, QSqlQuery> m_prepared;
};

// Builds the WHERE text with one term per key column, in the order of keys. A null key needs IS
// NULL, since comparing with = NULL matches nothing in SQL. For keys A = 7 and B null the text is
// A = ? AND B IS NULL, with one placeholder.
QString keyCriteria(const QList<int> &keys, const RecordSetContent &content, const QVariantList &original)
{
    QStringList parts;
    for (int column : keys) {
        const QString name = DbConnection::quoteIdentifier(content.fields.at(column).name);
        parts.append(
            name + (original.at(column).isNull() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?")));
    }
    return parts.join(QStringLiteral(" AND "));
}

// The key values a row is found by (null keys are matched by IS NULL), and
// their part of a statement's shape.
void keyValues(const QList<int> &keys, const QVariantList &original, QVariantList &values, QByteArray &shape)
{
    for (int column : keys) {
        const bool null = original.at(column).isNull();
        shape.append(null ? 'n' : 'k');
        // A null key has no placeholder in keyCriteria(), so adding a value for it would shift the
        // later bindings. Keys 7 and null append "kn" to the shape but only 7 to values.
        if (!null)
            values.append(original.at(column));
    }
}

// The row a batch was writing when a statement failed, and the columns the
// statement wrote (none for a delete).
struct Attempt {
    // Stays -1 until a row is started.
    int row = -1;
    QList<int> columns;
};

// Names the table, the row and the column of a failed write in the log. The
// driver seldom names the column itself (PostgreSQL tells a value too long
// for its column only by the column's type), so the declared lengths are
// asked which written value did not fit. Values are not logged: some are
// access codes.
void logFailedWrite(
    DbConnection &connection, const RecordSetContent &content, const Attempt &attempt, const DbError &error)
{
    if (attempt.row < 0) {
        qCWarning(lcDb).noquote() << "saving" << content.updateTable << "failed:" << error.text();
        return;
    }
    const RecordSetRow &row = content.rows[size_t(attempt.row)];
    QStringList key; // an added row has no key yet
    for (const QString &column : row.added ? QStringList() : content.keyColumns) {
        for (int i = 0; i < content.fields.size(); ++i) {
            if (content.fields.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
                key.append(content.fields.at(i).name + QStringLiteral(" = ") + row.original.at(i).toString());
        }
    }
    // Stays at its default when the lookup below fails, so the log line is still written from what
    // is known.
    TableInfo table;
    try {
        table = TableInfo::read(connection, content.updateTable);
    } catch (const DbError &readError) {
        qCDebug(lcDb) << "the columns of" << content.updateTable << "could not be read:" << readError.text();
    }
    QStringList tooLong;
    QStringList written;
    for (int column : attempt.columns) {
        const QString name = content.fields.at(column).name;
        written.append(name);
        const int described = table.indexOf(name);
        // -1 stands for no known length, either because the column was not found or because none
        // is described, and switches off the length test below.
        const int maxLength = described >= 0 ? table.columns.at(described).maxLength : -1;
        const QVariant value = row.current.at(column);
        if (maxLength >= 0 && !value.isNull() && value.toString().size() > maxLength)
            tooLong.append(QStringLiteral("%1.%2 (%3 characters where the column holds %4)")
                               .arg(content.updateTable, name)
                               .arg(value.toString().size())
                               .arg(maxLength));
    }
    const QString where
        = key.isEmpty() ? QString() : QStringLiteral(" (row ") + key.join(QStringLiteral(", ")) + u')';
    // The most specific message wins: a value that is too long is named in preference to the whole
    // list of written columns. For example, 12 characters in a column declared for 10 are reported
    // with both numbers.
    if (!tooLong.isEmpty()) {
        qCWarning(lcDb).noquote() << "saving a row of" << content.updateTable + where
                                  << "failed: a value too long for" << tooLong.join(QStringLiteral(", "))
                                  << "-" << error.text();
    } else if (!written.isEmpty()) {
        qCWarning(lcDb).noquote() << "saving a row of" << content.updateTable + where << "failed, writing"
                                  << written.join(QStringLiteral(", ")) << "-" << error.text();
    } else {
        qCWarning(lcDb).noquote() << "deleting a row of" << content.updateTable + where
                                  << "failed:" << error.text();
    }
}

// For a statement that ran without error but matched no row: the key values as read no longer find
// one. It is thrown inside the batch's try block, so the whole batch is taken back.
DbError rowNotFound(const QString &table, const QString &sql)
{
    return DbError(DbErrorClass::Concurrency,
        QStringLiteral("A row of %1 was changed or deleted by another process.").arg(table), {}, sql);
}

} // namespace

// Works in three stages: sort the pending rows into lists, write them in a transaction or
// savepoint, and only then change the rows in memory. An exception from the checks or the writes
// therefore leaves each pending change as it was, and the caller can try again.
void RecordSet::updateBatch()
{
    Shared &shared = *m_shared;
    RecordSetContent &content = shared.content;
    if (!shared.isOpen)
        throw DbError(DbErrorClass::Other, QStringLiteral("The record set is not open."));

    // The lists hold stored row indices, not visible positions, so rows hidden by a filter are
    // sent too.
    std::vector<int> deletes;
    std::vector<int> updates;
    std::vector<int> inserts;
    for (size_t i = 0; i < content.rows.size(); ++i) {
        const RecordSetRow &row = content.rows[i];
        if (!row.isPending())
            continue;
        // Tested before the status, so a pending added row is inserted and never looked for by a
        // key it does not have in the database.
        if (row.added)
            inserts.push_back(int(i));
        else if (row.status == RowStatus::Deleted)
            deletes.push_back(int(i));
        else if (row.status == RowStatus::Modified)
            updates.push_back(int(i));
    }
    // Comes before the checks on table, keys and connection, so a record set with nothing to send
    // returns quietly even if it lacks them.
    if (deletes.empty() && updates.empty() && inserts.empty())
        return;

    if (content.updateTable.isEmpty())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("The record set names no table to update."), {}, content.sql);
    QList<int> keys;
    for (const QString &key : std::as_const(content.keyColumns))
        keys.append(shared.fieldIndex(key));
    // Inserts need no criteria, so a set without keys can still add rows. An update or delete
    // without them would have nothing to put after WHERE.
    if (keys.isEmpty() && (!deletes.empty() || !updates.empty()))
        throw DbError(DbErrorClass::Other,
            QStringLiteral("The record set has no key columns to find rows of %1 by.")
                .arg(content.updateTable),
            {}, content.sql);
    DbConnection connection = shared.connection;
    if (!connection.isOpen())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("The record set has no open connection."), {}, content.sql);

    const QString table = DbConnection::quoteIdentifier(content.updateTable);
    // Column index of the table's autonumber, or -1 when there is none. A joined table's
    // autonumber does not count, hence the inTable test.
    int autoNumber = -1;
    for (int i = 0; i < content.fields.size(); ++i) {
        if (content.fields.at(i).inTable && content.fields.at(i).autoNumber)
            autoNumber = i;
    }
    const bool postgres = connection.dialect() == Dialect::PostgreSQL;

    // In the caller's transaction a savepoint takes back just this batch;
    // without one the batch is a transaction of its own. Either way the
    // database keeps all of the batch or none of it.
    const bool ownTransaction = !connection.inTransaction();
    // Started outside the try block: if this step itself fails there is nothing to take back, and
    // the exception goes straight to the caller.
    if (ownTransaction)
        connection.beginTransaction();
    else
        connection.exec(QStringLiteral("SAVEPOINT korvel_batch"));

    // Kept aside until the batch has succeeded, so a row never shows a number from an insert that
    // was rolled back.
    QHash<int, QVariant> numbers; // stored row -> autonumber read back
    Attempt attempt;
    try {
        // Declared inside the try block so that an exception destroys the prepared statements
        // before the handler rolls back.
        Statements statements(connection);
        const int fieldCount = int(content.fields.size());
        QVariantList values;
        QByteArray shape;
        values.reserve(fieldCount + keys.size());
        shape.reserve(fieldCount + keys.size() + 2);
        // With deletes first, a unique value held by a deleted row is free again for the updates
        // and inserts that follow.
        for (int index : deletes) {
            const RecordSetRow &row = content.rows[size_t(index)];
            // Set before the statement is built, so that a failure in preparing or executing is
            // logged against this row.
            attempt = { index, {} };
            values.clear();
            shape = QByteArrayLiteral("D");
            // The criteria use the values as read, so a row whose key was edited is still found
            // under its old key.
            keyValues(keys, row.original, values, shape);
            QSqlQuery &query = statements.prepared(shape, [&] {
                return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ")
                    + keyCriteria(keys, content, row.original);
            });
            // Only an exact 0 means the row was missing. Qt gives -1 when the driver cannot tell
            // the number, and that passes.
            if (statements.run(query, values).numRowsAffected() == 0)
                throw rowNotFound(content.updateTable, query.lastQuery());
        }
        for (int index : updates) {
            const RecordSetRow &row = content.rows[size_t(index)];
            attempt = { index, {} };
            values.clear();
            shape = QByteArrayLiteral("U");
            for (int column = 0; column < fieldCount; ++column) {
                const bool changed = content.fields.at(column).isUpdatable()
                    && !Shared::sameValue(row.current.at(column), row.original.at(column));
                shape.append(changed ? 'c' : '-');
                if (changed) {
                    values.append(row.current.at(column));
                    attempt.columns.append(column);
                }
            }
            // Each edited value was set back to what was read, so there is nothing to send. The
            // row still becomes Unmodified after the batch.
            if (values.isEmpty())
                continue;
            // Key values go after the changed values because SET comes before WHERE in the text.
            // With fields Id, Name, City, key Id = 7 and only Name changed to Ann, the shape is
            // "U-ck" with a dash for City before the k, that is "U-c-k", and values are Ann, 7.
            keyValues(keys, row.original, values, shape);
            QSqlQuery &query = statements.prepared(shape, [&] {
                QStringList assignments;
                for (int column = 0; column < fieldCount; ++column) {
                    // The offset of 1 skips the leading letter of the shape. The text may depend
                    // only on what the shape records, because later rows of the same shape reuse
                    // it without running this lambda.
                    if (shape.at(column + 1) == 'c')
                        assignments.append(DbConnection::quoteIdentifier(content.fields.at(column).name)
                            + QStringLiteral(" = ?"));
                }
                return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                    + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                    + keyCriteria(keys, content, row.original);
            });
            if (statements.run(query, values).numRowsAffected() == 0)
                throw rowNotFound(content.updateTable, query.lastQuery());
        }
        for (int index : inserts) {
            const RecordSetRow &row = content.rows[size_t(index)];
            attempt = { index, {} };
            shape = QByteArrayLiteral("I");
            for (int column = 0; column < fieldCount; ++column) {
                // Columns left empty take the table's defaults.
                const bool written = content.fields.at(column).inTable && !row.current.at(column).isNull();
                shape.append(written ? 'w' : '-');
                if (written)
                    attempt.columns.append(column);
            }
            // A number already present in the row is written like any other value and is not read
            // back.
            const bool readBack = autoNumber >= 0 && row.current.at(autoNumber).isNull();
            // Part of the shape because reading back adds a RETURNING clause on PostgreSQL, so the
            // two kinds of insert need different statements.
            shape.append(readBack ? 'r' : '-');
            QSqlQuery &query = statements.prepared(shape, [&] {
                QStringList columns;
                QStringList marks;
                for (int column = 0; column < fieldCount; ++column) {
                    if (shape.at(column + 1) != 'w')
                        continue;
                    columns.append(DbConnection::quoteIdentifier(content.fields.at(column).name));
                    marks.append(QStringLiteral("?"));
                }
                // A row with no value at all cannot use an empty column list, so it is added with
                // DEFAULT VALUES.
                QString sql = columns.isEmpty()
                    ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                    : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                        + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                        + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
                if (readBack && postgres)
                    sql += QStringLiteral(" RETURNING ")
                        + DbConnection::quoteIdentifier(content.fields.at(autoNumber).name);
                return sql;
            });
            // Bound straight from the row: no list of copies per row.
            int position = 0;
            // Visits columns in the order in which the placeholders were made, and position
            // advances only for written ones. For the shape "I-w-wr" columns 1 and 3 are bound at
            // 0 and 1.
            for (int column = 0; column < fieldCount; ++column) {
                if (shape.at(column + 1) == 'w')
                    query.bindValue(position++, DbConnection::bindable(row.current.at(column)));
            }
            statements.run(query, {});
            if (readBack) {
                QVariant number;
                if (postgres) {
                    if (query.next())
                        number = query.value(0);
                } else {
                    // Has to be read before the next insert runs, as it refers to the latest one.
                    number = query.lastInsertId();
                }
                numbers.insert(index, number);
            }
        }
        // Inside the try block, so a commit that fails takes the same way back as a failed row and
        // the rows stay pending.
        if (ownTransaction)
            connection.commit();
        else
            connection.exec(QStringLiteral("RELEASE SAVEPOINT korvel_batch"));
    } catch (const DbError &error) {
        // A failure while rolling back is only logged, so that it does not replace the error that
        // caused it.
        try {
            if (ownTransaction) {
                connection.rollback();
            } else {
                connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT korvel_batch"));
                // Rolling back to a savepoint leaves it defined, so it is released as well and the
                // caller's transaction continues without it.
                connection.exec(QStringLiteral("RELEASE SAVEPOINT korvel_batch"));
            }
        } catch (const DbError &rollbackError) {
            qCWarning(lcDb) << "taking back a failed batch failed:" << rollbackError.text();
        }
        // Must follow the rollback: it queries the table's columns, and PostgreSQL refuses
        // statements in a failed transaction until that is rolled back.
        logFailedWrite(connection, content, attempt, error);
        throw;
    }

    // Written: the rows now hold what the database holds.
    for (int index : deletes)
        content.rows[size_t(index)].gone = true;
    // Stored indices are still valid here, because deleted rows are flagged as gone and not
    // removed from the vector.
    for (int index : updates) {
        RecordSetRow &row = content.rows[size_t(index)];
        // The next batch compares with these values and finds the row by them, including a key
        // that was just changed.
        row.original = row.current;
        row.status = RowStatus::Unmodified;
    }
    for (int index : inserts) {
        RecordSetRow &row = content.rows[size_t(index)];
        if (numbers.contains(index))
            row.current[autoNumber]
                = RecordSet::Shared::converted(content.fields.at(autoNumber), numbers.value(index));
        // Copied after the autonumber is filled in. If 42 was read back, the original key is 42
        // too, and a later update or delete can find the row.
        row.original = row.current;
        row.status = RowStatus::Unmodified;
        row.added = false;
    }
    for (const QPointer<RecordSet> &view : shared.viewsToNotify()) {
        if (!view)
            continue;
        // A stored index, the same numbering that numbers uses, so the two can be compared
        // whatever the view's sort or filter.
        const int current = view->currentRow();
        if (autoNumber >= 0 && current >= 0 && numbers.contains(current))
            Q_EMIT view->valueChanged(autoNumber);
        // Checked again because a slot connected to valueChanged() may have destroyed the view.
        if (view)
            Q_EMIT view->rowsChanged();
    }
}
