#pragma once

#include <memory>

// What a group offers to whatever drives its tick.
class GroupTickTarget
{
public:
    // Keeps the group alive for one tick; false when it is already ending.
    virtual bool retainForTick() = 0;
    virtual void releaseAfterTick() = 0;
    virtual void tick() = 0;

protected:
    ~GroupTickTarget() = default;
};

// A group's place in the driver; destroying it stops the ticks (and waits for
// one that is running, unless it is destroyed from within that tick).
class GroupTickRegistration
{
public:
    virtual ~GroupTickRegistration() = default;
};

// Runs every group's tick: one thread per group every 20 ms in the program
// (sGroupThread), the test itself in tests.
class GroupTickDriver
{
public:
    virtual ~GroupTickDriver() = default;
    virtual std::unique_ptr<GroupTickRegistration> attach(GroupTickTarget &target) = 0;
};
