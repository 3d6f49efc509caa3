// The options of `norvane-sim window`, the same on every window system.
#pragma once

#include "core/point.hpp"
#include "sim/host/display_lag.hpp"
#include "sim/host/game_host.hpp"
#include "sim/model/inventory_generator.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/model/sim_faults.hpp"
#include "sim/render/screen_renderer.hpp"
#include "sim/render/skin.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::sim {

// After the game has received `clicks` clicks, the window's client area becomes `size`.
struct WindowResize {
    int clicks = 1;
    core::Size size;
};

struct WindowOptions {
    core::Size resolution;
    InventoryOptions inventory;
    Screen screen = Screen::essence;
    std::optional<std::filesystem::path> state_file;
    std::filesystem::path data_dir;
    SimFaults faults;               // --toast, --drop-clicks, --late-panel (--unknown-stat is in `inventory`)
    std::optional<Latency> latency; // --latency; the game answers at once when absent
    // --initial-select N|none: the essence selected at the start (-1 for none); the first when absent.
    std::optional<int> initial_select;
    std::optional<WindowResize> resize_after; // --resize-after N WxH
    std::optional<Skin> skin;                 // --skin, read and checked; the game's own look when absent
    // --scroll-rows N: the list starts scrolled down by N rows (past its end: at its bottom, as a
    // whole scan leaves it).
    int scroll_rows = 0;
};

// Throws std::invalid_argument for a missing or bad option.
[[nodiscard]] WindowOptions parse_window_options(const std::vector<std::string>& args);

// The game the options describe, on its first screen.
[[nodiscard]] NorvaneGame make_window_game(const WindowOptions& options);

// The renderer the window draws with: one with the skin, or none for the game's own (the host's default).
[[nodiscard]] std::shared_ptr<ScreenRenderer> make_window_renderer(const WindowOptions& options);

// With --latency, makes the hosted game answer clicks late, on the real clock.
void start_latency(GameHost& host, const WindowOptions& options);

} // namespace gemsight::sim
