// The one clock through which every wait of the window layer goes, so tests can run on virtual time.
#pragma once

#include <chrono>

namespace gemsight::platform {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    [[nodiscard]] virtual time_point now() = 0;
    virtual void sleep_for(duration how_long) = 0;

    // Fractional seconds, as the engines speak them; negative or zero waits return at once.
    void sleep_seconds(double seconds);
};

// Real time: steady_clock and std::this_thread::sleep_for.
class SystemClock final : public Clock {
public:
    [[nodiscard]] time_point now() override;
    void sleep_for(duration how_long) override;
};

// The process's real clock; stateless, so sharing one instance is safe.
Clock& system_clock();

} // namespace gemsight::platform
