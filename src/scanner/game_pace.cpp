// The learnt pace of the game's answers.
#include "scanner/game_pace.hpp"

#include <algorithm>
#include <cmath>

namespace gemsight::scanner {

void GamePace::record(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) {
        return;
    }
    answers_.push_back(seconds);
    slowest_seconds_ = std::max(slowest_seconds_, seconds);
}

double GamePace::long_limit_seconds() const {
    if (answers_.empty()) {
        return MAX_LIMIT_SECONDS;
    }
    return std::clamp(LIMIT_FACTOR * slowest_seconds_, MIN_LIMIT_SECONDS, MAX_LIMIT_SECONDS);
}

GamePace::Summary GamePace::summary() const {
    Summary summary;
    summary.answers = static_cast<int>(answers_.size());
    summary.limit_seconds = long_limit_seconds();
    if (answers_.empty()) {
        return summary;
    }
    std::vector<double> sorted = answers_;
    std::sort(sorted.begin(), sorted.end());
    summary.fastest_seconds = sorted.front();
    summary.slowest_seconds = sorted.back();
    const std::size_t middle = sorted.size() / 2;
    summary.median_seconds =
        sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    return summary;
}

} // namespace gemsight::scanner
