// Inserting 6,000 rows of 23 columns in one batch: through a record set,
// by plain QtSql prepared inserts in one transaction (the yardstick), and,
// on SQLite, through the raw SQLite C API on the same rows (the floor).
// Every round is rolled back, so each one inserts into an empty table.
//
// The dialect is KORVEL_TEST_DIALECT's, as in the tests.

#include "BenchmarkRuns.h"
#include "DatabaseBenchmarkMain.h"
#include "platform/db/RecordSet.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace
{

constexpr int RowCount = 6000;
constexpr int ColumnCount = 23;

// An account table's shape: the account and item number, eleven small
// numbers, six texts, three flags and a note that every third row leaves
// empty (so that the batch meets two column sets).
struct Column {
    const char *name;
    const char *type;
};
const Column Columns[ColumnCount] = { { "AccountId", "INTEGER" }, { "ItemNumber", "INTEGER" },
    { "PartitionNumber", "SMALLINT" }, { "Group", "SMALLINT" }, { "SensorType", "SMALLINT" },
    { "DeviceType", "SMALLINT" }, { "FaultThreshold", "SMALLINT" }, { "Floor", "SMALLINT" },
    { "ZoneFunction", "SMALLINT" }, { "MessageNumber", "SMALLINT" }, { "BypassGroup", "SMALLINT" },
    { "Level", "SMALLINT" }, { "Sensitivity", "SMALLINT" }, { "SensorId", "VARCHAR(6)" },
    { "SensorText", "VARCHAR(32)" }, { "Digits", "VARCHAR(24)" }, { "PagerPin", "VARCHAR(15)" },
    { "ModuleId", "VARCHAR(6)" }, { "Label", "VARCHAR(40)" }, { "NormallyOpen", "SMALLINT" },
    { "Critical", "SMALLINT" }, { "Delayed", "SMALLINT" }, { "Notes", "VARCHAR(80)" } };

bool isText(int column)
{
    return QByteArray(Columns[column].type).startsWith("VARCHAR");
}

// The rows, made once: what each way inserts.
std::vector<QVariantList> makeRows()
{
    std::vector<QVariantList> rows;
    rows.reserve(RowCount);
    for (int r = 0; r < RowCount; ++r) {
        QVariantList row;
        row.reserve(ColumnCount);
        row << 42 << r + 1;
        for (int c = 2; c < 13; ++c)
            row << (r * 7 + c) % 250;
        row << QStringLiteral("%1").arg(r, 6, 16, QLatin1Char('0')).toUpper()
            << QStringLiteral("5A4F4E45%1").arg(r, 4, 10, QLatin1Char('0'))
            << QStringLiteral("5551234%1").arg(r % 10) << QStringLiteral("PIN%1").arg(r % 97)
            << QStringLiteral("0A0B%1").arg(r % 100, 2, 10, QLatin1Char('0'))
            << QStringLiteral("Zone %1").arg(r + 1);
        row << -1 << 0 << (r % 2 ? -1 : 0);
        row << (r % 3 == 0 ? QVariant(QMetaType(QMetaType::QString))
                           : QVariant(QStringLiteral("note %1").arg(r)));
        rows.push_back(row);
    }
    return rows;
}

QString quotedColumns()
{
    QStringList names;
    for (const Column &c : Columns)
        names << DbConnection::quoteIdentifier(QString::fromLatin1(c.name));
    return names.join(QStringLiteral(", "));
}

struct Fixture {
    Fixture()
        : database(home)
        , rows(makeRows())
    {
        QStringList definitions;
        for (const Column &c : Columns)
            definitions << DbConnection::quoteIdentifier(QString::fromLatin1(c.name)) + u' '
                    + QString::fromLatin1(c.type);
        database.connection().exec(QStringLiteral("CREATE TABLE \"tblInsertBench\" (%1, PRIMARY KEY "
                                                  "(\"AccountId\", \"ItemNumber\"))")
                                       .arg(definitions.join(QStringLiteral(", "))));
    }

    TestHome home;
    TestDatabase database;
    std::vector<QVariantList> rows;
};

std::unique_ptr<Fixture> theFixture; // made in main(), under the application object

Fixture &fixture()
{
    return *theFixture;
}

// The record set's whole write path: AddNew and a value per field for every
// row, then UpdateBatch.
void BM_RecordSetInsert(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    const std::vector<QVariantList> &rows = fixture().rows;
    for (auto _ : state) {
        state.PauseTiming();
        auto rs = std::make_unique<RecordSet>();
        rs->open(db, QStringLiteral("SELECT * FROM \"tblInsertBench\" WHERE \"AccountId\" = ?"), { 42 },
            QStringLiteral("tblInsertBench"));
        db.beginTransaction();
        state.ResumeTiming();
        for (const QVariantList &row : rows) {
            rs->addNew();
            for (int c = 0; c < ColumnCount; ++c)
                rs->setValue(c, row.at(c));
        }
        rs->updateBatch();
        state.PauseTiming();
        db.rollback();
        rs.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_RecordSetInsert)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

// The yardstick: one prepared INSERT, every value bound, one transaction.
void BM_PlainQtSqlInsert(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    const std::vector<QVariantList> &rows = fixture().rows;
    QStringList marks;
    for (int c = 0; c < ColumnCount; ++c)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO \"tblInsertBench\" (%1) VALUES (%2)")
                            .arg(quotedColumns(), marks.join(QStringLiteral(", ")));
    for (auto _ : state) {
        db.beginTransaction();
        QSqlQuery query(db.database());
        query.prepare(sql);
        for (const QVariantList &row : rows) {
            for (int c = 0; c < ColumnCount; ++c)
                query.bindValue(c, row.at(c));
            if (!query.exec()) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        state.PauseTiming();
        db.rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_PlainQtSqlInsert)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

// The floor on SQLite: the C API on a connection of its own to the same file.
void BM_SqliteCApiInsert(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    if (db.dialect() != Dialect::SQLite) {
        state.SkipWithError("SQLite only");
        return;
    }
    const QByteArray path = db.database().databaseName().toLocal8Bit();
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database file");
        sqlite3_close(handle);
        return;
    }
    sqlite3_busy_timeout(handle, 5000);
    QStringList marks;
    for (int c = 0; c < ColumnCount; ++c)
        marks << QStringLiteral("?");
    const QByteArray sql = QStringLiteral("INSERT INTO \"tblInsertBench\" (%1) VALUES (%2)")
                               .arg(quotedColumns(), marks.join(QStringLiteral(", ")))
                               .toUtf8();
    // The texts as UTF-8 once, as a program holding them so would.
    std::vector<std::vector<QByteArray>> texts;
    for (const QVariantList &row : fixture().rows) {
        std::vector<QByteArray> values;
        for (int c = 0; c < ColumnCount; ++c)
            values.push_back(isText(c) && !row.at(c).isNull() ? row.at(c).toString().toUtf8() : QByteArray());
        texts.push_back(values);
    }
    for (auto _ : state) {
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
        for (size_t r = 0; r < fixture().rows.size(); ++r) {
            const QVariantList &row = fixture().rows[r];
            for (int c = 0; c < ColumnCount; ++c) {
                if (row.at(c).isNull())
                    sqlite3_bind_null(statement, c + 1);
                else if (isText(c))
                    sqlite3_bind_text(statement, c + 1, texts[r][size_t(c)].constData(),
                        int(texts[r][size_t(c)].size()), SQLITE_STATIC);
                else
                    sqlite3_bind_int64(statement, c + 1, row.at(c).toLongLong());
            }
            if (sqlite3_step(statement) != SQLITE_DONE) {
                state.SkipWithError("insert failed");
                break;
            }
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        state.PauseTiming();
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(handle);
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_SqliteCApiInsert)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
