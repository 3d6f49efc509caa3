// The narrow interfaces between the engines, the game window and the hotkeys.
#pragma once

#include "core/point.hpp"
#include "core/stop_event.hpp"

#include <opencv2/core/mat.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace gemsight::core {

// One long-running automation; returns when finished, when it gives up, or soon after a stop.
class AutomationEngine {
public:
    virtual ~AutomationEngine() = default;
    virtual void execute(StopEvent& stop_event) = 0;
};

// Where pixels come from. Coordinates are relative to the client area of this source's space.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    // The pixels of the region (three-channel BGR); with no region, the whole client area.
    [[nodiscard]] virtual cv::Mat screenshot(const std::optional<Region>& relative_region = std::nullopt) = 0;
    [[nodiscard]] virtual Size get_client_size() = 0;
};

// Called after every drag step with (step_index, x, y); returning true ends the drag at once.
using DragStepCallback = std::function<bool(int step_index, int x, int y)>;

struct DragResult {
    int actual_drag_distance = 0;
    bool stopped_early = false;

    friend bool operator==(const DragResult&, const DragResult&) = default;
};

// What can be done to the target window.
class WindowActions {
public:
    virtual ~WindowActions() = default;
    [[nodiscard]] virtual bool target_exists() = 0;
    [[nodiscard]] virtual bool target_is_active() = 0;
    // Each returns true only when it had to do something.
    virtual bool restore() = 0;
    virtual bool activate() = 0;
    virtual bool show() = 0;
    virtual void click(int relative_x, int relative_y) = 0;
    virtual void wait(double seconds) = 0;
    // The time `wait` runs on (virtual in tests), so a caller can bound a series of short waits
    // and the work between them. Real steady time unless an implementation knows better.
    [[nodiscard]] virtual std::chrono::steady_clock::time_point now() {
        return std::chrono::steady_clock::now();
    }
    virtual DragResult progressive_drag(int start_x, int start_y, int end_x, int end_y, int step = 50,
                                        double max_drag = 0.0, const DragStepCallback& on_step = {}) = 0;
};

// A callback bound to a global hotkey; receives the hotkey string that fired, e.g. "alt+delete".
using HotkeyHandler = std::function<void(const std::string& key)>;

} // namespace gemsight::core
