#pragma once
// The main of a benchmark program that runs inside a Qt application.

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace tintor::bench
{

// Runs the benchmarks the command line names; the caller has made its Qt application.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Runs the benchmarks inside a Qt application without screens.
inline int runCoreBenchmarks(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

} // namespace tintor::bench
