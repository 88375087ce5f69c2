#pragma once
// The main of a benchmark program that shows screens.

#include "BenchMain.h"

#include <QApplication>

namespace tintor::bench
{

// Runs the benchmarks inside a Qt application for screens: off screen unless the environment
// names a platform, and closing a window does not end the application.
inline int runScreenBenchmarks(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return runBenchmarks(argc, argv);
}

} // namespace tintor::bench
