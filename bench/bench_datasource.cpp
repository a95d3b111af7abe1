// The account data source against plain SQL, on an account with every
// tblSystem limit at its highest: opening all 24 data groups, and opening,
// editing one row in each group and saving them. Plain SQL reads the same
// rows (the same selections, sorted by the database) and writes the same
// edits in one transaction. The dialect is KORVEL_TEST_DIALECT's, as in the
// tests (SQLite unless the PostgreSQL test cluster is named).

#include "DatabaseBenchmarkMain.h"
#include "MaximalAccountDatabase.h"
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/DataSourceGroup.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/datasource/PanelRecordSets.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

// The one column of a group that the benchmarks edit: the first small
// number of the table that is not part of its key and that the group reads.
struct EditTarget {
    QString column;
    QStringList key;
    ColumnKind kind = ColumnKind::Byte;
};

EditTarget editTargetOf(const DataSourceGroup &group)
{
    const TableDef *table = TableCatalog::table(group.table);
    const QList<QList<ColumnKind>> preference = { { ColumnKind::Byte, ColumnKind::Integer, ColumnKind::Word },
        { ColumnKind::Flag }, { ColumnKind::DeviceId } };
    for (const QList<ColumnKind> &kinds : preference) {
        for (const ColumnDef &column : table->columns) {
            const bool selected
                = group.columns.isEmpty() || group.columns.contains(column.name, Qt::CaseInsensitive);
            if (kinds.contains(column.kind) && selected
                && !table->primaryKey.contains(column.name, Qt::CaseInsensitive))
                return { column.name, table->primaryKey, column.kind };
        }
    }
    qFatal("no column to edit in %s", qPrintable(group.table));
}

// Another value of the same kind.
QVariant edited(const EditTarget &target, const QVariant &value)
{
    if (target.kind == ColumnKind::Flag)
        return value.toInt() != 0 ? 0 : -1;
    if (target.kind == ColumnKind::DeviceId)
        return QStringLiteral("%1")
            .arg(value.toString().toInt(nullptr, 16) ^ 1, 6, 16, QLatin1Char('0'))
            .toUpper();
    return value.toInt() ^ 1;
}

QString plainSelect(const DataSourceGroup &group)
{
    const TableDef *table = TableCatalog::table(group.table);
    QStringList columns;
    for (const QString &name : group.columns)
        columns.append(table->column(name)->name);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"AccountId\" = ?")
                      .arg(columns.isEmpty() ? QStringLiteral("*") : TableCatalog::quotedList(columns),
                          TableCatalog::quoted(table->name));
    if (group.id == DataSourceGroup::Customer)
        sql = QStringLiteral("SELECT * FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?");
    if (!group.condition.isEmpty())
        sql += QStringLiteral(" AND ") + group.condition;
    if (!group.sort.isEmpty()) {
        QStringList order;
        for (const QString &part : group.sort.split(QLatin1Char(','))) {
            const QStringList words = part.trimmed().split(QLatin1Char(' '));
            order.append(TableCatalog::quoted(words.at(0)) + QLatin1Char(' ') + words.value(1));
        }
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return sql;
}

struct Fixture : MaximalAccountDatabase {
    Fixture()
    {
        for (int id = 0; id < DataSourceGroup::Count; ++id) {
            const DataSourceGroup &group = DataSourceGroup::group(DataSourceGroup::Id(id));
            selects.append(plainSelect(group));
            targets.append(editTargetOf(group));
        }
    }

    QStringList selects;
    QList<EditTarget> targets;
};

std::unique_ptr<Fixture> theFixture; // made in main(), under the application object

Fixture &fixture()
{
    return *theFixture;
}

std::unique_ptr<KorvelDataSource> openAllGroups()
{
    auto ds = std::make_unique<KorvelDataSource>();
    ds->setAccountNumber(MaximalAccountDatabase::Number);
    ds->setConnection(fixture().database.connection());
    for (int id = 0; id < DataSourceGroup::Count; ++id)
        benchmark::DoNotOptimize(ds->group(DataSourceGroup::Id(id))->recordCount());
    return ds;
}

int rowsOfAllGroups()
{
    auto ds = openAllGroups();
    int rows = 0;
    for (int id = 0; id < DataSourceGroup::Count; ++id)
        rows += ds->group(DataSourceGroup::Id(id))->recordCount();
    return rows;
}

// Reads every value of every group's rows; returns the key values of each
// group's first row and its value in the edited column.
struct FirstRow {
    QVariantList key;
    QVariant value;
};

QList<FirstRow> plainReadAllGroups()
{
    DbConnection &db = fixture().database.connection();
    QList<FirstRow> firstRows;
    for (int id = 0; id < DataSourceGroup::Count; ++id) {
        const QVariant parameter = id == DataSourceGroup::Customer ? QVariant(MaximalAccountDatabase::Number)
                                                                   : QVariant(fixture().accountId);
        QSqlQuery query = db.exec(fixture().selects.at(id), { parameter });
        const QSqlRecord record = query.record();
        const EditTarget &target = fixture().targets.at(id);
        std::vector<QVariantList> rows;
        while (query.next()) {
            QVariantList values;
            for (int c = 0; c < record.count(); ++c)
                values.append(query.value(c));
            if (rows.empty()) {
                FirstRow first;
                for (const QString &key : target.key)
                    first.key.append(query.value(record.indexOf(key)));
                first.value = query.value(record.indexOf(target.column));
                firstRows.append(first);
            }
            rows.push_back(std::move(values));
        }
        benchmark::DoNotOptimize(rows.size());
    }
    return firstRows;
}

void BM_DataSourceOpenAllGroups(benchmark::State &state)
{
    for (auto _ : state) {
        auto ds = openAllGroups();
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowsOfAllGroups());
}
BENCHMARK(BM_DataSourceOpenAllGroups)->Unit(benchmark::kMillisecond);

void BM_PlainSqlReadAllGroups(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainReadAllGroups().size());
    state.SetItemsProcessed(state.iterations() * rowsOfAllGroups());
}
BENCHMARK(BM_PlainSqlReadAllGroups)->Unit(benchmark::kMillisecond);

// Opens every group, edits its first row and saves the account (cache files,
// one transaction, commit).
void BM_DataSourceOpenEditSave(benchmark::State &state)
{
    for (auto _ : state) {
        auto ds = openAllGroups();
        for (int id = 0; id < DataSourceGroup::Count; ++id) {
            RecordSet *rs = ds->group(DataSourceGroup::Id(id));
            rs->moveFirst();
            const EditTarget &target = fixture().targets.at(id);
            rs->setValue(target.column, edited(target, rs->value(target.column)));
        }
        ds->Update();
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowsOfAllGroups());
}
BENCHMARK(BM_DataSourceOpenEditSave)->Unit(benchmark::kMillisecond);

// The save alone: the groups are open and edited outside the timing.
void BM_DataSourceSave(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = openAllGroups();
        for (int id = 0; id < DataSourceGroup::Count; ++id) {
            RecordSet *rs = ds->group(DataSourceGroup::Id(id));
            rs->moveFirst();
            const EditTarget &target = fixture().targets.at(id);
            rs->setValue(target.column, edited(target, rs->value(target.column)));
        }
        state.ResumeTiming();
        ds->Update();
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DataSourceSave)->Unit(benchmark::kMillisecond);

// Writing the cache files of every group, the part of a save that plain SQL
// does not do.
void BM_CacheAllGroups(benchmark::State &state)
{
    PanelRecordSets sets;
    sets.setAccountId(fixture().accountId);
    sets.setConnection(fixture().database.connection());
    for (const TableDef *table : TableCatalog::perAccountTables())
        sets.add(table->name);
    for (auto _ : state)
        sets.cache2Files();
}
BENCHMARK(BM_CacheAllGroups)->Unit(benchmark::kMillisecond);

void BM_PlainSqlReadEditSave(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    for (auto _ : state) {
        const QList<FirstRow> firstRows = plainReadAllGroups();
        db.beginTransaction();
        for (int id = 0; id < DataSourceGroup::Count; ++id) {
            const DataSourceGroup &group = DataSourceGroup::group(DataSourceGroup::Id(id));
            const EditTarget &target = fixture().targets.at(id);
            QStringList where;
            for (const QString &key : target.key)
                where.append(TableCatalog::quoted(key) + QStringLiteral(" = ?"));
            QVariantList params { edited(target, firstRows.at(id).value) };
            params += firstRows.at(id).key;
            db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                        .arg(TableCatalog::quoted(group.table), TableCatalog::quoted(target.column),
                            where.join(QStringLiteral(" AND "))),
                params);
        }
        db.commit();
    }
    state.SetItemsProcessed(state.iterations() * rowsOfAllGroups());
}
BENCHMARK(BM_PlainSqlReadEditSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the progress form needs a screen
    QApplication app(argc, argv);
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
