#pragma once

#include <cstdint>
#include <string>

// Time as the OPC object model sees it: UTC file time for timestamps, a steady
// millisecond count for update periods. Tests pass a clock they advance.
class OpcClock
{
public:
    virtual ~OpcClock() = default;
    // 100-nanosecond intervals since 1601-01-01 UTC.
    virtual std::uint64_t fileTimeNow() const = 0;
    virtual std::uint64_t steadyMilliseconds() const = 0;
};

class SystemOpcClock final : public OpcClock
{
public:
    std::uint64_t fileTimeNow() const override;
    std::uint64_t steadyMilliseconds() const override;
};

// Where the object model reports what it caught (failing callbacks, failing
// queued operations). Called from group threads.
class OpcLog
{
public:
    virtual ~OpcLog() = default;
    virtual void logMessage(const std::string &text) = 0;
};

class StderrOpcLog final : public OpcLog
{
public:
    void logMessage(const std::string &text) override;
};
