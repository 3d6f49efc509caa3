// The options of `norvane-sim window`, the same on every window system.
#pragma once

#include "core/point.hpp"
#include "sim/model/inventory_generator.hpp"
#include "sim/model/norvane_game.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::sim {

struct WindowOptions {
    core::Size resolution;
    InventoryOptions inventory;
    Screen screen = Screen::essence;
    std::optional<std::filesystem::path> state_file;
    std::filesystem::path data_dir;
};

// Throws std::invalid_argument for a missing or bad option.
[[nodiscard]] WindowOptions parse_window_options(const std::vector<std::string>& args);

// The game the options describe, on its first screen.
[[nodiscard]] NorvaneGame make_window_game(const WindowOptions& options);

} // namespace gemsight::sim
