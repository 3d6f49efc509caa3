// Real-time clock and the fractional-seconds helper.
#include "platform/clock.hpp"

#include <thread>

namespace gemsight::platform {

void Clock::sleep_seconds(double seconds) {
    if (!(seconds > 0.0)) {
        return;
    }
    sleep_for(std::chrono::duration_cast<duration>(std::chrono::duration<double>(seconds)));
}

Clock::time_point SystemClock::now() {
    return std::chrono::steady_clock::now();
}

void SystemClock::sleep_for(duration how_long) {
    if (how_long > duration::zero()) {
        std::this_thread::sleep_for(how_long);
    }
}

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

} // namespace gemsight::platform
