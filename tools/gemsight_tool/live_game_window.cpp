// The live commands' way to the real game window.
#include "gemsight_tool/live_game_window.hpp"

#include "core/errors.hpp"
#include "platform/native_desktop.hpp"
#include "sim/host/norvane_title.hpp"

namespace gemsight::tool {
namespace {
constexpr double ACTIVATION_WAIT_SECONDS = 0.3;
constexpr const char* WINDOW_MISSING_TEXT = "未检测到Norvane窗口，无法执行操作。";
} // namespace

LiveGameWindow::LiveGameWindow()
    : manager_(std::make_shared<window::WindowManager>(platform::create_native_desktop(),
                                                       std::vector<std::string>{sim::game_window_title})) {}

void LiveGameWindow::require_window() {
    if (!manager_->target_exists()) {
        throw core::WindowNotFoundError(manager_->supported_titles(), WINDOW_MISSING_TEXT);
    }
}

void LiveGameWindow::bring_to_front() {
    if (manager_->target_is_active()) {
        return;
    }
    if (manager_->activate()) {
        manager_->desktop().clock().sleep_seconds(ACTIVATION_WAIT_SECONDS);
    }
    if (manager_->show()) {
        manager_->desktop().clock().sleep_seconds(ACTIVATION_WAIT_SECONDS);
    }
}

} // namespace gemsight::tool
