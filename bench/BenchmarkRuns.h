#pragma once

#include <cstdlib>

// How often a benchmark repeats itself, and on how much data. The test run sets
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

// The size of a benchmark's data: the size measured on, or in the test run a
// small one that takes the same paths in a moment.
inline int size(int measured, int checked)
{
    return once() ? checked : measured;
}
} // namespace BenchmarkRuns
