// How fast the game answers clicks, learnt during a run: every click whose answer was seen settled
// adds its time, and the longest wait allowed for any answer follows the slowest seen.
#pragma once

#include <vector>

namespace gemsight::scanner {

class GamePace {
public:
    // The longest wait is this many times the slowest answer seen, within the bounds below.
    static constexpr double LIMIT_FACTOR = 4.0;
    static constexpr double MIN_LIMIT_SECONDS = 2.0;
    static constexpr double MAX_LIMIT_SECONDS = 10.0;

    // One click answered after `seconds` (from the click to the settled screen).
    void record(double seconds);

    // How long to wait for any answer before giving up on it: before the first answer the game's pace
    // is unknown, so the upper bound.
    [[nodiscard]] double long_limit_seconds() const;

    struct Summary {
        int answers = 0;
        double fastest_seconds = 0.0;
        double median_seconds = 0.0;
        double slowest_seconds = 0.0;
        double limit_seconds = MAX_LIMIT_SECONDS;
    };
    [[nodiscard]] Summary summary() const;

private:
    std::vector<double> answers_;
    double slowest_seconds_ = 0.0;
};

} // namespace gemsight::scanner
