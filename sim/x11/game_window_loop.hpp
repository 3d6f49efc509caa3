// The event loop of the game's X11 window: plays pointer input on the game, redraws only when what
// the screen shows changed, reports model changes, and ends on a close request or a stop signal.
#pragma once

#include "sim/host/game_host.hpp"
#include "sim/x11/x11_game_window.hpp"

#include <nlohmann/json.hpp>

#include <functional>

namespace gemsight::sim::x11 {

enum class LoopEnd { stop_signal, window_closed };

struct LoopCallbacks {
    // The model after every change, and once at the start.
    std::function<void(const nlohmann::ordered_json& truth)> on_model_change;
    // After the first frame is on screen.
    std::function<void()> on_ready;
    // After each batch of pointer input the game has played; true when it changed the window (a
    // resize), so the whole frame is drawn anew.
    std::function<bool()> after_input;
};

// Runs until `stop_fd` becomes readable (a signalfd or the read end of a self-pipe; it is not
// read here) or the window is closed. Blocks in poll() between events.
LoopEnd run_game_window(GameHost& host, X11GameWindow& window, int stop_fd, const LoopCallbacks& callbacks);

} // namespace gemsight::sim::x11
