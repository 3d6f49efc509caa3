// The two checks that run before every automation request.
#pragma once

#include "window/window_manager.hpp"

namespace gemsight::wiring {

// Where an automation request came from, as far as the foreground check cares.
enum class RequestSource {
    other,   // the hotkeys' client, a script: only the desktop's foreground counts
    ui_page, // the front end's own page (its Origin is one of the UI origins)
};

// Raises WindowNotFoundError (404) with "未检测到Norvane窗口，无法执行操作。" when the game window
// does not exist.
void require_game_window_exists(window::WindowManager& game_window_manager);

// Passes when the game window or the UI window is the foreground window. A request from the UI page
// also passes when no UI window of ours exists (headless, or the page opened in a browser): the
// page's buttons are then the UI. Otherwise raises WindowNotActiveError (404).
void require_game_or_webview_is_active(window::WindowManager& game_window_manager,
                                       window::WindowManager& webview_window_manager,
                                       RequestSource source = RequestSource::other);

} // namespace gemsight::wiring
