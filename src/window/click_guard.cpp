// The click guard's checks.
#include "window/click_guard.hpp"

#include "core/errors.hpp"
#include "logging/logger.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace gemsight::window {

namespace {

std::string describe(core::Point point) {
    return fmt::format("({}, {})", point.x, point.y);
}

std::string describe(const core::Region& region) {
    return fmt::format("({}, {})-({}, {})", region.x0(), region.y0(), region.x1(), region.y1());
}

} // namespace

ClickGuard::ClickGuard(platform::Desktop& desktop) : desktop_(desktop) {}

void ClickGuard::expect_client_rect(const core::Region& client_on_screen) {
    const std::lock_guard lock(mutex_);
    if (!client_on_screen.empty()) {
        expected_client_ = client_on_screen;
    }
}

void ClickGuard::check(const core::Region& client_on_screen) {
    const std::lock_guard lock(mutex_);
    if (!expected_client_) {
        expected_client_ = client_on_screen;
    } else if (client_on_screen != *expected_client_) {
        logging::logger().debug("[ClickGuard] Client rectangle was {}, is {}", describe(*expected_client_),
                                describe(client_on_screen));
        throw core::ClickRefusedError(core::ClickRefusal::window_changed);
    }
    if (placements_.empty()) {
        return;
    }
    const std::optional<core::Point> pointer = desktop_.pointer_position();
    if (!pointer) {
        return;
    }
    if (*pointer == placements_.back()) {
        return;
    }
    if (std::find(placements_.begin(), placements_.end(), *pointer) != placements_.end()) {
        logging::logger().debug("[ClickGuard] Pointer at {}, an earlier placement; last left at {}",
                                describe(*pointer), describe(placements_.back()));
        return;
    }
    logging::logger().debug("[ClickGuard] Pointer at {}, last left at {}", describe(*pointer),
                            describe(placements_.back()));
    throw core::ClickRefusedError(core::ClickRefusal::pointer_moved);
}

void ClickGuard::pointer_left_at(core::Point screen_point) {
    const std::lock_guard lock(mutex_);
    if (!placements_.empty() && placements_.back() == screen_point) {
        return;
    }
    placements_.push_back(screen_point);
    if (placements_.size() > recent_placements) {
        placements_.pop_front();
    }
}

void require_on_screen(platform::Desktop& desktop, core::Point screen_point) {
    const std::vector<core::Region> screens = desktop.screen_regions();
    if (screens.empty()) {
        return;
    }
    const bool on_a_screen = std::any_of(screens.begin(), screens.end(), [&](const core::Region& screen) {
        return screen_point.x >= screen.x0() && screen_point.x < screen.x1() &&
               screen_point.y >= screen.y0() && screen_point.y < screen.y1();
    });
    if (!on_a_screen) {
        logging::logger().debug("[ClickGuard] {} is on no screen", describe(screen_point));
        throw core::ClickRefusedError(core::ClickRefusal::off_screen);
    }
}

} // namespace gemsight::window
