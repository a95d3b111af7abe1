// Kestrum's backup and compaction of a database of 100 maximal accounts,
// beside what the tools of the database do with the same file: cp, the
// sqlite3 shell's .backup and its VACUUM. Times are wall-clock (the tools run
// as processes of their own). Kestrum's backup also syncs the copy to disk
// and its compaction also runs the integrity check; both are measured
// apart as well. The dialect is KORVEL_TEST_DIALECT's; the tools' figures
// are SQLite's only.

#include "BenchmarkRuns.h"
#include "DatabaseBenchmarkMain.h"
#include "controls/datasource/AccountFixture.h"
#include "dbmanager/DatabaseMaintenance.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

const int AccountCount = BenchmarkRuns::size(100, 5);

struct Fixture {
    Fixture()
        : database(home, TestDatabase::Content::Schema)
    {
        DbConnection &db = database.connection();
        for (int i = 0; i < AccountCount; ++i)
            AccountFixture::create(db, QStringLiteral("%1").arg(10000000 + i), AccountFixture::maximal());
        // Kestrum wants the database to itself; closing also writes the
        // journal into the file, so the tools see the whole database.
        db.close();
        if (database.dialect() == Dialect::SQLite)
            qInfo("database file: %lld bytes", QFileInfo(database.info().databasePath).size());
    }

    TestHome home;
    TestDatabase database;
};

std::unique_ptr<Fixture> theFixture; // made in main(), under the application object

DbConnection soleUse()
{
    return theFixture->database.openConnection(DbConnection::ExclusiveUse);
}

QString databasePath()
{
    return theFixture->database.info().databasePath;
}

QString target()
{
    return theFixture->home.filePath(QStringLiteral("backup.db"));
}

bool sqliteOnly(benchmark::State &state)
{
    if (theFixture->database.dialect() == Dialect::SQLite)
        return true;
    state.SkipWithError("the database tools compared with are SQLite's");
    return false;
}

void runTool(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        state.SkipWithError(qPrintable(
            program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError())));
}

void BM_KestrumBackup(benchmark::State &state)
{
    for (auto _ : state) {
        DbConnection connection = soleUse();
        DatabaseMaintenance::backup(connection, target());
    }
}
BENCHMARK(BM_KestrumBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpOfTheFile(benchmark::State &state)
{
    if (!sqliteOnly(state))
        return;
    for (auto _ : state)
        runTool(state, QStringLiteral("cp"), { databasePath(), target() });
}
BENCHMARK(BM_CpOfTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpOfTheFileAndSync(benchmark::State &state)
{
    if (!sqliteOnly(state))
        return;
    for (auto _ : state) {
        runTool(state, QStringLiteral("cp"), { databasePath(), target() });
        runTool(state, QStringLiteral("sync"), { target() });
    }
}
BENCHMARK(BM_CpOfTheFileAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite3ShellBackup(benchmark::State &state)
{
    if (!sqliteOnly(state))
        return;
    for (auto _ : state)
        runTool(state, QStringLiteral("sqlite3"),
            { databasePath(), QStringLiteral(".backup '%1'").arg(target()) });
}
BENCHMARK(BM_Sqlite3ShellBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KestrumCompaction(benchmark::State &state)
{
    for (auto _ : state) {
        DbConnection connection = soleUse();
        DatabaseMaintenance::compact(connection);
    }
}
BENCHMARK(BM_KestrumCompaction)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compaction's share that is the integrity check.
void BM_KestrumIntegrityCheck(benchmark::State &state)
{
    if (!sqliteOnly(state))
        return;
    for (auto _ : state) {
        DbConnection connection = soleUse();
        benchmark::DoNotOptimize(DatabaseMaintenance::integrityCheck(connection));
    }
}
BENCHMARK(BM_KestrumIntegrityCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite3ShellVacuum(benchmark::State &state)
{
    if (!sqliteOnly(state))
        return;
    for (auto _ : state)
        runTool(state, QStringLiteral("sqlite3"), { databasePath(), QStringLiteral("VACUUM") });
}
BENCHMARK(BM_Sqlite3ShellVacuum)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
