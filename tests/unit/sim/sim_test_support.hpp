// Shared fixtures for the simulator tests: the real data set and small hand-made games.
#pragma once

#include "sim/model/norvane_game.hpp"

#include <cmath>
#include <memory>

namespace gemsight::sim::testing {

inline std::shared_ptr<const SimGameData> shared_data() {
    static const auto data = std::make_shared<const SimGameData>(
        SimGameData::load(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2"));
    return data;
}

inline NorvaneGame make_game(int count, std::uint64_t seed = 3) {
    InventoryOptions options;
    options.count = count;
    options.seed = seed;
    return NorvaneGame::generate(shared_data(), options);
}

// The point of a physical window that shows the UI point (x, y).
inline core::Point physical(const GameLayout& layout, double x, double y) {
    return {static_cast<int>(std::lround(x * layout.unit())),
            static_cast<int>(std::lround(y * layout.unit()))};
}

// A held-button drag the way the window layer performs one: press, equal steps, release.
inline void drag(NorvaneGame& game, const GameLayout& layout, core::Point from, core::Point to, int steps,
                 bool release = true) {
    game.press(from, layout);
    for (int i = 1; i <= steps; ++i) {
        const double progress = static_cast<double>(i) / steps;
        game.move({from.x + static_cast<int>((to.x - from.x) * progress),
                   from.y + static_cast<int>((to.y - from.y) * progress)},
                  layout);
    }
    if (release) {
        game.release(to, layout);
    }
}

} // namespace gemsight::sim::testing
