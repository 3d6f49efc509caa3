// Virtual time for tests: sleeping only moves a counter.
#include "platform/fake/virtual_clock.hpp"

namespace gemsight::platform::fake {

Clock::time_point VirtualClock::now() {
    const std::lock_guard lock(mutex_);
    return time_point{} + elapsed_;
}

void VirtualClock::sleep_for(duration how_long) {
    if (how_long < duration::zero()) {
        how_long = duration::zero();
    }
    SleepHook hook;
    time_point reached;
    {
        const std::lock_guard lock(mutex_);
        elapsed_ += how_long;
        sleeps_.push_back(how_long);
        hook = hook_;
        reached = time_point{} + elapsed_;
    }
    if (hook) {
        hook(reached);
    }
}

void VirtualClock::advance(duration how_long) {
    const std::lock_guard lock(mutex_);
    if (how_long > duration::zero()) {
        elapsed_ += how_long;
    }
}

std::vector<Clock::duration> VirtualClock::sleeps() const {
    const std::lock_guard lock(mutex_);
    return sleeps_;
}

Clock::duration VirtualClock::total_slept() const {
    const std::lock_guard lock(mutex_);
    duration total{};
    for (const auto d : sleeps_) {
        total += d;
    }
    return total;
}

Clock::duration VirtualClock::elapsed() const {
    const std::lock_guard lock(mutex_);
    return elapsed_;
}

void VirtualClock::clear_sleeps() {
    const std::lock_guard lock(mutex_);
    sleeps_.clear();
}

void VirtualClock::set_sleep_hook(SleepHook hook) {
    const std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

} // namespace gemsight::platform::fake
