/*
 * Builds the production clock and log: file time comes from the system clock converted to 100 ns
 * ticks and shifted to the 1601 epoch, and each log line goes to stderr under one lock.
 */
#include "OpcEnvironment.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace
{
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t fileTimeEpochOffset = 11644473600ull;
} // namespace

std::uint64_t SystemOpcClock::fileTimeNow() const
{
    const auto sinceUnix = std::chrono::system_clock::now().time_since_epoch();
    // Integer division drops the remainder, so 1,234,567,891 ns becomes 12,345,678 ticks.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnix).count() / 100;
    return static_cast<std::uint64_t>(ticks) + fileTimeEpochOffset * 10000000ull;
}

std::uint64_t SystemOpcClock::steadyMilliseconds() const
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void StderrOpcLog::logMessage(const std::string &text)
{
    // A function-local static mutex keeps lines from concurrent group threads from interleaving.
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fprintf(stderr, "TintorOPCServer: %s\n", text.c_str());
}
