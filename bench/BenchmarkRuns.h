#pragma once

#include <cstdlib>

// How often a benchmark repeats itself. The test run sets
// KORVEL_BENCHMARK_ONCE, and then each benchmark runs once: it shows that the
// benchmark still runs to its end, not how fast.
namespace BenchmarkRuns
{
inline bool once()
{
    const char *value = std::getenv("KORVEL_BENCHMARK_ONCE");
    return value && *value && *value != '0';
}

// Repetitions or fixed iterations: the number given, or 1 in the test run.
inline int times(int wanted)
{
    return once() ? 1 : wanted;
}
} // namespace BenchmarkRuns
