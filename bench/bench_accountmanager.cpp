// The account manager over 100,000 accounts (a third with a job): opening
// the window's list, filtering it by a typed folder prefix, and refreshing
// it, each beside the plain SQL query that reads the same rows. The dialect
// is KORVEL_TEST_DIALECT's, as in the tests (SQLite unless told otherwise).

#include "BenchmarkRuns.h"
#include "DatabaseBenchmarkMain.h"
#include "downloader/accounts/frmAccountManager.h"
#include "platform/db/RecordSet.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

// The fixture inserts whole blocks, so a count that is no multiple would overshoot: 2,100 would
// give 2,500 rows. It is const, not constexpr, because the environment is read at program start.
const int AccountCount = BenchmarkRuns::size(100000, 2000); // a multiple of RowsPerInsert
// Each row binds 7 values, so one statement binds 3,500. Databases cap the parameters of a
// statement, which limits how far this can be raised.
constexpr int RowsPerInsert = 500;
// One folder in 100 begins with it: 1,000 accounts pass the filter.
const QString TypedPrefix = QStringLiteral("Folder 07");

// Two other places depend on this text: readListRows() reads exactly 13 columns, and
// BM_PlainSqlFilter inserts its WHERE clause in front of " ORDER BY". The outer join keeps the
// accounts that have no job.
const QString PlainListQuery
    = QStringLiteral("SELECT c.\"AccountId\", c.\"Folder\", c.\"DownloaderAccountNumber\", "
                     "c.\"BusinessName\", c.\"ContactsLastName\", "
                     "c.\"ContactsFirstName\", c.\"PanelType\", c.\"PanelRevision\", j.\"ConnectionType\", "
                     "j.\"LoadType\", c.\"Notes\", "
                     "c.\"UserField1\", c.\"UserField2\" FROM \"tblCustomer\" c LEFT OUTER JOIN \"tblJob\" j "
                     "ON c.\"AccountId\" = "
                     "j.\"AccountId\" ORDER BY c.\"Folder\" COLLATE NOCASE NULLS FIRST");

struct Fixture {
    Fixture()
        : database(home, TestDatabase::Content::Schema)
    {
        DbConnection &db = database.connection();
        // One transaction spans all the inserts, since a commit per statement would make filling
        // the database much slower.
        DbTransaction transaction(db);
        for (int first = 0; first < AccountCount; first += RowsPerInsert) {
            QStringList marks;
            QVariantList params;
            for (int i = first; i < first + RowsPerInsert; ++i) {
                marks.append(QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"));
                // Adding to 10000000 gives each account a distinct number of eight digits. The
                // folder repeats every 100 rows, padded to two digits, so i = 7, 107 and 207 all
                // get "Folder 07" and the matching rows lie spread over the whole table.
                params << QStringLiteral("%1").arg(10000000 + i)
                       << QStringLiteral("Folder %1").arg(i % 100, 2, 10, QLatin1Char('0')) << 13 << 6
                       << QStringLiteral("Business %1").arg(i) << QStringLiteral("Last %1").arg(i)
                       << QStringLiteral("First %1").arg(i);
            }
            db.exec(
                QStringLiteral(
                    "INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\", \"Folder\", \"PanelType\", "
                    "\"PanelRevision\", \"BusinessName\", \"ContactsLastName\", \"ContactsFirstName\") "
                    "VALUES ")
                    + marks.join(u','),
                params);
        }
        // The ids are taken from the accounts just inserted, so this must follow the loop. It adds
        // one job at most per account, and the join in PlainListQuery therefore never doubles a
        // row.
        db.exec(
            QStringLiteral("INSERT INTO \"tblJob\" (\"AccountId\", \"ConnectionType\", \"LoadType\") SELECT "
                           "\"AccountId\", 1, 0 FROM \"tblCustomer\" WHERE \"AccountId\" % 3 = 0"));
        transaction.commit();
    }

    // Must be declared before database, which is constructed from it and has to be destroyed
    // first.
    TestHome home;
    TestDatabase database;
};

std::unique_ptr<Fixture> theFixture; // made in main(), under the application object

// Valid only while the benchmarks run: runDatabaseBenchmarks() fills theFixture just before them
// and resets it afterwards, and nothing here checks for null.
DbConnection &connection()
{
    return theFixture->database.connection();
}

std::unique_ptr<frmAccountManager> loadedWindow()
{
    auto window = std::make_unique<frmAccountManager>();
    window->setConnection(connection());
    window->load();
    return window;
}

void BM_OpenAccountManager(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = loadedWindow();
        benchmark::DoNotOptimize(window->accountList()->recordCount());
        // Destroying the window is kept out of the figure, which covers creating, connecting and
        // loading it.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
// Three opens make one repetition, so min, median and max are taken over five averages of three,
// not over 15 single opens.
BENCHMARK(BM_OpenAccountManager)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

// Reads every value of the list's 13 columns; returns the number of rows.
int readListRows(QSqlQuery &query)
{
    int rows = 0;
    while (query.next()) {
        // Fetching each value makes plain SQL pay for delivering the data too, not just for
        // stepping through the rows.
        for (int c = 0; c < 13; ++c)
            benchmark::DoNotOptimize(query.value(c));
        ++rows;
    }
    return rows;
}

void BM_PlainSqlList(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery query = connection().exec(PlainListQuery);
        benchmark::DoNotOptimize(readListRows(query));
    }
}
BENCHMARK(BM_PlainSqlList)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

// The window's list without the window: the record set's share of opening.
// (The window's own query orders the rows the same way on SQLite.)
void BM_AccountListRecordSet(benchmark::State &state)
{
    for (auto _ : state) {
        // Created inside the loop, so each pass starts with an empty record set; its destruction
        // is timed as well.
        RecordSet list;
        list.open(
            connection(), PlainListQuery, {}, QStringLiteral("tblCustomer"), { QStringLiteral("AccountId") });
        benchmark::DoNotOptimize(list.recordCount());
    }
}
BENCHMARK(BM_AccountListRecordSet)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

void BM_AccountListSortByFolder(benchmark::State &state)
{
    RecordSet list;
    list.open(
        connection(), PlainListQuery, {}, QStringLiteral("tblCustomer"), { QStringLiteral("AccountId") });
    for (auto _ : state) {
        list.setSort(QStringLiteral("Folder ASC"));
        state.PauseTiming();
        // Dropping the sort untimed lets each timed call start from the unsorted state instead of
        // repeating a sort already set.
        list.setSort(QString());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AccountListSortByFolder)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

void BM_FilterByTypedPrefix(benchmark::State &state)
{
    auto window = loadedWindow();
    int rows = 0;
    for (auto _ : state) {
        window->folderFilterBox()->setText(TypedPrefix);
        window->applyFilter();
        rows = window->accountList()->recordCount();
        state.PauseTiming();
        // The filter is taken off again outside the timing, so each pass narrows the full list.
        window->folderFilterBox()->clear();
        window->applyFilter();
        state.ResumeTiming();
    }
    // Reports the count of the last pass: 1,000 of 100,000 accounts, or 20 of 2,000 in the test
    // run.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FilterByTypedPrefix)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

void BM_PlainSqlFilter(benchmark::State &state)
{
    QString sql = PlainListQuery;
    // The search text starts with the space before ORDER BY, so the clause lands between the join
    // and the sorting. The pattern bound to it is "Folder 07%".
    sql.insert(sql.indexOf(QStringLiteral(" ORDER BY")), QStringLiteral(" WHERE c.\"Folder\" LIKE ?"));
    for (auto _ : state) {
        QSqlQuery query = connection().exec(sql, { TypedPrefix + QLatin1Char('%') });
        benchmark::DoNotOptimize(readListRows(query));
    }
}
BENCHMARK(BM_PlainSqlFilter)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

void BM_RefreshAccountManager(benchmark::State &state)
{
    // One window serves all passes, so only the reloading is timed, with the filter box left
    // empty.
    auto window = loadedWindow();
    window->applyFilter();
    for (auto _ : state) {
        window->refresh();
        benchmark::DoNotOptimize(window->accountList()->recordCount());
    }
}
BENCHMARK(BM_RefreshAccountManager)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minMedianMax)
    ->Iterations(BenchmarkRuns::times(3));

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is constructed, so this must come first. A
    // platform already chosen by the caller is kept; otherwise the windows need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
