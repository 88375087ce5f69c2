#pragma once

#include "OpcEnvironment.h"

#include <cstdint>

// The group's stopwatch: started with the group's first item, stopped with its
// last, restarted by every subscription. Guarded by the group's lock.
class sTimer
{
public:
    explicit sTimer(const OpcClock &clock)
        : clock_(clock)
    {
    }
    void start()
    {
        started_ = clock_.steadyMilliseconds();
        running_ = true;
    }
    void stop() { running_ = false; }
    bool running() const { return running_; }
    std::uint64_t elapsedMilliseconds() const
    {
        return running_ ? clock_.steadyMilliseconds() - started_ : 0;
    }

private:
    const OpcClock &clock_;
    std::uint64_t started_ = 0;
    bool running_ = false;
};
