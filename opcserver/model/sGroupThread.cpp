/*
 * Provides two tick drivers. ThreadTickDriver gives each group an sGroupThread that waits one
 * period on a condition variable, then ticks. ManualTickDriver keeps a list that tickAll walks on
 * the caller's thread. In both, a tick runs only between retainForTick and releaseAfterTick.
 */
#include "sGroupThread.h"

#include <algorithm>

sGroupThread::sGroupThread(GroupTickTarget &target, std::chrono::milliseconds period)
    : control_(std::make_shared<Control>())
{
    thread_ = std::thread(&sGroupThread::run, control_, &target, period);
}

sGroupThread::~sGroupThread()
{
    {
        // The flag is set under the lock so the waiting thread cannot miss it between testing the
        // predicate and sleeping.
        std::lock_guard guard(control_->lock);
        control_->terminated = true;
    }
    control_->wake.notify_all();
    // The last reference to a group may go inside its own tick (a sink releasing
    // it); the thread then ends by itself once the tick returns.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else if (thread_.joinable())
        thread_.join();
}

void sGroupThread::run(
    std::shared_ptr<Control> control, GroupTickTarget *target, std::chrono::milliseconds period)
{
    for (;;) {
        {
            std::unique_lock guard(control->lock);
            // The thread wakes after one period, or at once when terminated. The predicate absorbs
            // spurious wakeups.
            control->wake.wait_for(guard, period, [&] { return control->terminated; });
            if (control->terminated)
                return;
        }
        // The lock is already released here, so the destructor can signal during a tick. A group
        // that is ending refuses retention and is skipped.
        if (target->retainForTick()) {
            target->tick();
            target->releaseAfterTick();
        }
    }
}

std::unique_ptr<GroupTickRegistration> ThreadTickDriver::attach(GroupTickTarget &target)
{
    return std::make_unique<sGroupThread>(target, period_);
}

class ManualTickDriver::Registration final : public GroupTickRegistration
{
public:
    Registration(ManualTickDriver &driver, GroupTickTarget &target)
        : driver_(driver)
        , target_(target)
    {
    }
    // The entry is removed under the driver's lock, so a later tickAll no longer sees this target.
    ~Registration() override
    {
        std::lock_guard guard(driver_.lock_);
        auto &targets = driver_.targets_;
        targets.erase(std::remove(targets.begin(), targets.end(), &target_), targets.end());
    }

private:
    ManualTickDriver &driver_;
    GroupTickTarget &target_;
};

std::unique_ptr<GroupTickRegistration> ManualTickDriver::attach(GroupTickTarget &target)
{
    std::lock_guard guard(lock_);
    targets_.push_back(&target);
    return std::make_unique<Registration>(*this, target);
}

void ManualTickDriver::tickAll()
{
    // Targets are retained under the lock but ticked after it is released, so a tick that destroys
    // a registration can take lock_ without blocking on itself.
    std::vector<GroupTickTarget *> retained;
    {
        std::lock_guard guard(lock_);
        for (GroupTickTarget *target : targets_)
            if (target->retainForTick())
                retained.push_back(target);
    }
    for (GroupTickTarget *target : retained) {
        target->tick();
        target->releaseAfterTick();
    }
}

int ManualTickDriver::attachedCount() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(targets_.size());
}
