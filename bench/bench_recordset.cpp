// Record sets against plain SQL: reading 10,000 rows, and writing 1,000
// changed rows in one transaction; and the record set's persistence file. The dialect is
// KORVEL_TEST_DIALECT's, as in the tests (SQLite unless the PostgreSQL test cluster is named).

#include "DatabaseBenchmarkMain.h"
#include "platform/db/RecordSet.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

// The edits step through the rows by RowCount / EditCount, here 10. EditCount must not exceed
// RowCount, or the step becomes 0 and every edit hits the same row.
constexpr int RowCount = 10000;
constexpr int EditCount = 1000;

// The fixed order ties a row's position to its Id, so the edits by position fall on the same rows
// every round.
const QString SelectAll = QStringLiteral("SELECT * FROM \"tblBench\" ORDER BY \"Id\"");

struct Fixture {
    Fixture()
        : database(home)
    {
        DbConnection &db = database.connection();
        db.exec(
            QStringLiteral("CREATE TABLE \"tblBench\" (\"Id\" INTEGER PRIMARY KEY, \"AccountId\" INTEGER, "
                           "\"SensorNumber\" SMALLINT, \"Name\" VARCHAR(40), \"Enabled\" SMALLINT, "
                           "\"Partition\" SMALLINT, \"Type\" INTEGER, \"Notes\" VARCHAR(80))"));
        // One transaction for all the inserts; otherwise each of the 10,000 rows would be
        // committed on its own.
        DbTransaction transaction(db);
        // Ids run from 1 without gaps, which BM_PlainSqlUpdate relies on when it computes them.
        for (int i = 1; i <= RowCount; ++i) {
            db.exec(QStringLiteral("INSERT INTO \"tblBench\" VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { i, 7, i % 1000, QStringLiteral("Zone %1").arg(i), -1, i % 8, i % 30,
                    QStringLiteral("note %1").arg(i) });
        }
        transaction.commit();
    }

    // Must stay before database: members are built in the order of declaration, and database is
    // constructed from home.
    TestHome home;
    TestDatabase database;
};

std::unique_ptr<Fixture> theFixture; // made in main(), under the application object

// Dereferences the pointer unchecked, so it may be called only once the fixture has been made.
Fixture &fixture()
{
    return *theFixture;
}

void BM_RecordSetOpen(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    for (auto _ : state) {
        // Made inside the loop, so the time includes building and freeing the record set.
        RecordSet rs;
        rs.open(db, SelectAll, {}, QStringLiteral("tblBench"));
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_RecordSetOpen)->Unit(benchmark::kMillisecond);

void BM_PlainSqlRead(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    for (auto _ : state) {
        QSqlQuery query = db.exec(SelectAll);
        std::vector<QVariantList> rows;
        while (query.next()) {
            QVariantList values;
            // Copies all eight columns of the table, so that the plain read also ends up holding
            // every value. The 8 has to follow the CREATE TABLE statement.
            for (int i = 0; i < 8; ++i)
                values.append(query.value(i));
            rows.push_back(std::move(values));
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_PlainSqlRead)->Unit(benchmark::kMillisecond);

// Changes the notes and the type of every tenth row, to values of this round.
void editEveryTenthRow(RecordSet &rs, int round)
{
    for (int i = 0; i < EditCount; ++i) {
        // Visits positions 0, 10, 20 and so on up to 9990.
        rs.setAbsolutePosition(i * (RowCount / EditCount));
        rs.setValue(QStringLiteral("Notes"), QStringLiteral("edited %1").arg(round));
        // The new type can equal the stored one: in round 1, the row with Id 1 already has type 1.
        // The note always differs from the stored "note 1", so each visited row still has a change
        // to send.
        rs.setValue(QStringLiteral("Type"), round % 30);
    }
}

// Edits every tenth row through the record set and sends them as one batch
// in the caller's transaction (rolled back, so every round finds the same rows).
void BM_RecordSetUpdateBatch(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    int round = 0;
    for (auto _ : state) {
        // Opening the set is kept out of the time; the edits, the start of the transaction and the
        // batch are in it.
        state.PauseTiming();
        auto rs = std::make_unique<RecordSet>();
        rs->open(db, SelectAll, {}, QStringLiteral("tblBench"));
        ++round;
        state.ResumeTiming();
        editEveryTenthRow(*rs, round);
        // Must come before updateBatch, so that the rollback below can undo what the batch wrote.
        db.beginTransaction();
        rs->updateBatch();
        state.PauseTiming();
        db.rollback();
        // Released while the clock is stopped, so that freeing 10,000 rows does not count.
        rs.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EditCount);
}
BENCHMARK(BM_RecordSetUpdateBatch)->Unit(benchmark::kMillisecond);

// The same, timing only the batch: what the record set adds to the statements.
void BM_RecordSetUpdateBatchOnly(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rs = std::make_unique<RecordSet>();
        rs->open(db, SelectAll, {}, QStringLiteral("tblBench"));
        ++round;
        editEveryTenthRow(*rs, round);
        db.beginTransaction();
        // The clock starts only here, after the edits and the start of the transaction, and stops
        // right after the batch.
        state.ResumeTiming();
        rs->updateBatch();
        state.PauseTiming();
        db.rollback();
        rs.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EditCount);
}
BENCHMARK(BM_RecordSetUpdateBatchOnly)->Unit(benchmark::kMillisecond);

void BM_PlainSqlUpdate(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    int round = 0;
    for (auto _ : state) {
        ++round;
        db.beginTransaction();
        QSqlQuery query(db.database());
        // Prepared once per round and run 1,000 times with new values; the preparation is part of
        // the time.
        query.prepare(QStringLiteral("UPDATE \"tblBench\" SET \"Notes\" = ?, \"Type\" = ? WHERE \"Id\" = ?"));
        for (int i = 0; i < EditCount; ++i) {
            query.bindValue(0, QStringLiteral("edited %1").arg(round));
            query.bindValue(1, round % 30);
            // Gives Ids 1, 11, 21 and so on up to 9991; the + 1 is there because Ids start at 1.
            query.bindValue(2, i * (RowCount / EditCount) + 1);
            if (!query.exec())
                state.SkipWithError("update failed");
        }
        state.PauseTiming();
        db.rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EditCount);
}
BENCHMARK(BM_PlainSqlUpdate)->Unit(benchmark::kMillisecond);

// Writing the 10,000 rows (a tenth of them edited) to a persistence file:
// argument 0 waits for the disk, 1 does not (RecordSet::NoSync).
void BM_RecordSetSave(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    RecordSet rs;
    rs.open(db, SelectAll, {}, QStringLiteral("tblBench"));
    // These edits are never sent with updateBatch, so the table keeps its rows for the other
    // benchmarks.
    for (int i = 0; i < EditCount; ++i) {
        rs.setAbsolutePosition(i * (RowCount / EditCount));
        rs.setValue(QStringLiteral("Notes"), QStringLiteral("edited"));
    }
    // A different file name from the one BM_RecordSetOpenFile reads, so neither benchmark
    // overwrites the other's file.
    const QString path = fixture().home.filePath(QStringLiteral("saved"));
    const RecordSet::SaveOptions options = state.range(0) ? RecordSet::NoSync : RecordSet::NoSaveOption;
    for (auto _ : state)
        rs.save(path, options);
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_RecordSetSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RecordSetOpenFile(benchmark::State &state)
{
    DbConnection &db = fixture().database.connection();
    const QString path = fixture().home.filePath(QStringLiteral("read"));
    {
        // The block ends this set's life before the timing starts; the loop needs only the file it
        // leaves behind.
        RecordSet rs;
        rs.open(db, SelectAll, {}, QStringLiteral("tblBench"));
        rs.save(path, RecordSet::NoSync);
    }
    // One set is reused for all rounds, so from the second round on the time includes replacing
    // the rows already loaded.
    RecordSet restored;
    for (auto _ : state) {
        restored.openFile(path);
        benchmark::DoNotOptimize(restored.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_RecordSetOpenFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first because Qt's SQL drivers are plugins and need it;
    // theFixture is still null at this point.
    QCoreApplication app(argc, argv);
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
