#pragma once

#include "BenchmarkRuns.h"
#include "support/TestDatabase.h"

#include <QDebug>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// For ->Apply(): five repetitions, reported as their min, median and max
// (and mean), since one figure of a loaded machine says little.
inline void minMedianMax(benchmark::internal::Benchmark *b)
{
    b->Repetitions(BenchmarkRuns::times(5))
        ->ComputeStatistics("min",
            [](const std::vector<double> &v) {
                return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
            })
        ->ComputeStatistics("max",
            [](const std::vector<double> &v) {
                return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
            })
        ->DisplayAggregatesOnly(true);
}

// The body of a benchmark program that measures against a test database:
// the caller creates its Qt application first (a widget one where a form is
// shown), then this reads the benchmark arguments, refuses to run without a
// database, and keeps one fixture alive for every benchmark (none when the
// program makes its own databases).
template<typename Fixture>
int runDatabaseBenchmarks(int &argc, char **argv, std::unique_ptr<Fixture> &fixture)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString reason = TestDatabase::unavailableReason();
    if (!reason.isEmpty()) {
        qWarning("%s", qPrintable(reason));
        return 1;
    }
    fixture = std::make_unique<Fixture>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture.reset();
    return 0;
}

inline int runDatabaseBenchmarks(int &argc, char **argv)
{
    struct NoFixture {
    };
    std::unique_ptr<NoFixture> none;
    return runDatabaseBenchmarks(argc, argv, none);
}
