#pragma once

#include "controls/datasource/AccountFixture.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"

#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <memory>

// Accounts, jobs and row reads for the group tests; every statement names
// its columns through the catalog.
namespace GroupTestAccount
{
inline QString q(const QString &name)
{
    return TableCatalog::quoted(name);
}

// A customer row and an empty tblSystem row: an account the panel has not
// been uploaded into yet.
inline qint32 createEmpty(DbConnection &db, const QString &number)
{
    const qint32 id = AccountFixture::createCustomer(db, number);
    db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                .arg(q(QStringLiteral("tblSystem")), q(QStringLiteral("AccountId")),
                    q(QStringLiteral("AccessCodeLength"))),
        { id, 4 });
    return id;
}

// The account's job: every transfer mode 2 (don't transfer) but those given.
inline std::shared_ptr<RecordSet> createJob(
    DbConnection &db, qint32 accountId, const QMap<QString, int> &modes, bool clearEventBuffer = false)
{
    const TableDef *job = TableCatalog::table(QStringLiteral("tblJob"));
    QStringList columns { QStringLiteral("AccountId"), QStringLiteral("ConnectionType"),
        QStringLiteral("LoadType"), QStringLiteral("ClearEventBuffer") };
    QVariantList values { accountId, 1, 2, clearEventBuffer ? -1 : 0 };
    for (const ColumnDef &c : job->columns) {
        if (c.name.endsWith(QLatin1String("TransferMode"))) {
            columns << c.name;
            values << modes.value(c.name, 2);
        }
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(job->name), q(QStringLiteral("AccountId"))),
        { accountId });
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(q(job->name), TableCatalog::quotedList(columns), marks.join(QStringLiteral(", "))),
        values);
    auto row = std::make_shared<RecordSet>();
    row->open(db,
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(q(job->name), q(QStringLiteral("AccountId"))),
        { accountId });
    return row;
}

// The account's rows of a table as column -> value maps, ordered by the key.
inline QList<QVariantMap> rows(DbConnection &db, const QString &table, qint32 accountId)
{
    const TableDef *def = TableCatalog::table(table);
    QString sql
        = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(q(def->name), q(QStringLiteral("AccountId")));
    if (!def->naturalKey.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + TableCatalog::quotedList(def->naturalKey);
    QSqlQuery query = db.exec(sql, { accountId });
    QList<QVariantMap> list;
    while (query.next()) {
        QVariantMap row;
        for (const ColumnDef &c : def->columns)
            row.insert(c.name, query.value(def->columnIndex(c.name)));
        list << row;
    }
    return list;
}

// A value compared by what the column means: flags as true or false, times
// by their hour and minute, texts as texts, NULL as NULL.
inline QString normal(const ColumnDef &column, const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (column.kind) {
    case ColumnKind::Flag:
        return value.toInt() != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case ColumnKind::Time: {
        const QDateTime t = value.toDateTime();
        return t.time().toString(QStringLiteral("HH:mm"));
    }
    default:
        return value.toString();
    }
}
} // namespace GroupTestAccount
