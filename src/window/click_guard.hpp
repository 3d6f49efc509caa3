// Refuses a task's next click or drag when it could land somewhere other than where it was aimed:
// the game window has moved or changed size, or the player has moved the pointer.
#pragma once

#include "core/point.hpp"
#include "platform/desktop.hpp"

#include <deque>
#include <mutex>
#include <optional>

namespace gemsight::window {

// One per task. Everything is in screen coordinates, so scaling above the window layer plays no part.
class ClickGuard {
public:
    explicit ClickGuard(platform::Desktop& desktop);

    // The client rectangle the task's clicks are aimed at. An empty rectangle (a minimised window)
    // is not recorded: the first check records what it finds then.
    void expect_client_rect(const core::Region& client_on_screen);

    // Before input at `target` aimed by `client_on_screen`: throws core::ClickRefusedError when the
    // rectangle differs from the one expected (the first check, with none expected yet, records it)
    // or the pointer is not where the task's last input left it. Until the task has placed the
    // pointer there is nothing to compare it with, so only the rectangle counts.
    void check(const core::Region& client_on_screen);

    // The task's input has just left the pointer at `screen_point`.
    void pointer_left_at(core::Point screen_point);

private:
    // How many recent placements still count as the task's own: a desktop may apply an earlier
    // synthesised position late (Wine replays the X server's stale pointer reports), which is not
    // the player's hand. A hand landing exactly on one of a few earlier click points is not a worry.
    static constexpr std::size_t recent_placements = 8;

    platform::Desktop& desktop_;
    std::mutex mutex_;
    std::optional<core::Region> expected_client_;
    std::deque<core::Point> placements_; // newest last
};

// Throws core::ClickRefusedError(off_screen) when `screen_point` lies on none of the desktop's screens
// (the system would move it to the nearest edge, onto something else). A desktop that reports no
// screen has nothing to click on and is left to its own input calls.
void require_on_screen(platform::Desktop& desktop, core::Point screen_point);

} // namespace gemsight::window
