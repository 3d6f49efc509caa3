// The window guards with their log lines and error texts.
#include "wiring/guards.hpp"

#include "core/errors.hpp"
#include "logging/logger.hpp"

namespace gemsight::wiring {

void require_game_window_exists(window::WindowManager& game_window_manager) {
    if (!game_window_manager.target_exists()) {
        constexpr const char* message = "未检测到Norvane窗口，无法执行操作。";
        logging::logger().error(message);
        throw core::WindowNotFoundError(game_window_manager.supported_titles(), message);
    }
}

void require_game_or_webview_is_active(window::WindowManager& game_window_manager,
                                       window::WindowManager& webview_window_manager, RequestSource source) {
    const auto& log = logging::logger();
    if (game_window_manager.target_is_active()) {
        log.debug("Norvane窗口在前台，允许操作。");
        return;
    }
    if (webview_window_manager.target_is_active()) {
        log.debug("WebView 窗口在前台，允许操作。");
        return;
    }
    if (source == RequestSource::ui_page && !webview_window_manager.target_exists()) {
        log.debug("请求来自 UI 页面且没有 WebView 窗口，允许操作。");
        return;
    }
    constexpr const char* message = "前台窗口不是Norvane或 WebView，无法执行操作。";
    log.error(message);
    std::vector<std::string> titles = game_window_manager.supported_titles();
    for (const auto& title : webview_window_manager.supported_titles()) {
        titles.push_back(title);
    }
    throw core::WindowNotActiveError(titles, message);
}

} // namespace gemsight::wiring
