// The game as a Win32 top-level window: titled, of a fixed client size (undecorated when a frame
// would not fit the screen), showing the renderer's frames with StretchDIBits and playing the
// left-button mouse messages it receives on the game.
#pragma once

#include "sim/host/game_host.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gemsight::sim::win32 {

enum class LoopEnd { stop_requested, window_closed };

struct LoopCallbacks {
    // The model after every change, and once at the start.
    std::function<void(const nlohmann::ordered_json& truth)> on_model_change;
    // Once the first frame has been drawn and handed to the window system.
    std::function<void()> on_ready;
};

class Win32GameWindow {
public:
    // Creates and shows the window; throws std::runtime_error when the system refuses or the client
    // area does not fit the virtual screen.
    Win32GameWindow(GameHost& host, core::Size client_size, const std::string& title);
    ~Win32GameWindow();
    Win32GameWindow(const Win32GameWindow&) = delete;
    Win32GameWindow& operator=(const Win32GameWindow&) = delete;

    // Runs the message loop until the window is closed or `stop_event` (a Win32 event handle) is
    // signalled.
    LoopEnd run(void* stop_event, const LoopCallbacks& callbacks);

    // The window handle, for diagnostics.
    [[nodiscard]] std::uintptr_t id() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gemsight::sim::win32
