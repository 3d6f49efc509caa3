// A clock whose sleeps advance time at once, so code that waits runs instantly in tests.
#pragma once

#include "platform/clock.hpp"

#include <functional>
#include <mutex>
#include <vector>

namespace gemsight::platform::fake {

class VirtualClock final : public Clock {
public:
    // Called after every sleep with the new time, outside the clock's lock (a simulator can animate).
    using SleepHook = std::function<void(time_point now)>;

    [[nodiscard]] time_point now() override;
    // Advances the virtual time by `how_long` (negative waits count as zero) and records the sleep.
    void sleep_for(duration how_long) override;
    // Moves time forward without recording a sleep.
    void advance(duration how_long);

    [[nodiscard]] std::vector<duration> sleeps() const;
    [[nodiscard]] duration total_slept() const;
    // Elapsed virtual time since construction.
    [[nodiscard]] duration elapsed() const;
    void clear_sleeps();
    void set_sleep_hook(SleepHook hook);

private:
    mutable std::mutex mutex_;
    duration elapsed_{};
    std::vector<duration> sleeps_;
    SleepHook hook_;
};

} // namespace gemsight::platform::fake
