#pragma once

#include "GroupTickDriver.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One group's thread: every period (20 ms) it runs the group's tick, until the
// group ends.
class sGroupThread final : public GroupTickRegistration
{
public:
    sGroupThread(GroupTickTarget &target, std::chrono::milliseconds period);
    ~sGroupThread() override;

private:
    struct Control {
        std::mutex lock;
        std::condition_variable wake;
        bool terminated = false;
    };
    static void run(
        std::shared_ptr<Control> control, GroupTickTarget *target, std::chrono::milliseconds period);

    std::shared_ptr<Control> control_;
    std::thread thread_;
};

// The program's driver: a thread per group with the 20 ms tick.
class ThreadTickDriver final : public GroupTickDriver
{
public:
    explicit ThreadTickDriver(std::chrono::milliseconds period = std::chrono::milliseconds(20))
        : period_(period)
    {
    }
    std::unique_ptr<GroupTickRegistration> attach(GroupTickTarget &target) override;

private:
    std::chrono::milliseconds period_;
};

// A driver whose ticks the caller runs (tests, benchmarks): tickAll runs one
// tick of every attached group on the calling thread.
class ManualTickDriver final : public GroupTickDriver
{
public:
    std::unique_ptr<GroupTickRegistration> attach(GroupTickTarget &target) override;
    void tickAll();
    int attachedCount() const;

private:
    class Registration;
    mutable std::mutex lock_;
    std::vector<GroupTickTarget *> targets_;
};
