// The automation endpoints: one-shot recognition, start and toggle of the background task, and the
// task's counts and status.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "server/router.hpp"
#include "services/scanner_service.hpp"
#include "window/window_manager.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gemsight::api {

// The kinds of task a toggle may start, as their JSON text travels.
enum class TaskType { ESSENCE, DELIVERY_CLAIM };

struct TaskRouteDeps {
    std::function<std::shared_ptr<services::ScannerService>()> scanner_service;
    std::function<std::shared_ptr<window::WindowManager>()> game_window_manager;
    std::function<std::shared_ptr<window::WindowManager>()> webview_window_manager;
    using Profile = std::shared_ptr<const layout::ResolutionProfile>;
    // The layout for the game window's size now. A request builds it once and shares it with every
    // engine it builds (a toggle builds two).
    std::function<Profile()> resolution_profile;
    // Fresh engines over that layout, each measuring the game window now for its scale.
    std::function<std::shared_ptr<core::AutomationEngine>(const Profile&)> scanner_engine;
    std::function<std::shared_ptr<core::AutomationEngine>(const Profile&)> one_time_recognition_engine;
    std::function<std::shared_ptr<core::AutomationEngine>(const Profile&)> delivery_claimer_engine;
    // The UI's own origins (URLs or origins). A request whose Origin is one of them, or the
    // server's own origin, comes from the front end's page.
    std::vector<std::string> ui_origins;
};

// True when the request comes from the front end's page: its Origin is the request's own origin
// (http://{Host}) or one of `ui_origins`. The foreground guard lets such a request stand for the UI
// window when Gemsight has none of its own.
[[nodiscard]] bool is_ui_page_request(const server::Request& request,
                                      const std::vector<std::string>& ui_origins);

// POST /recognize_once, /start_scanning, /toggle_scanning; GET /weapon_essence_counts,
// /scanning_status; relative to "/api". The guarded ones check "active" then "exists" first.
// /start_scanning takes an optional body {"dry_run": bool} and /toggle_scanning an optional
// "dry_run" beside "task_type": true starts the essence scan as a preview that clicks no button.
// POST /stop_task only ever stops: with an optional body {"task_type": …} it stops the running task
// only when it is of that kind, and answers {"stopped": task or null, "running": task or null} (a
// task is {"task_type", "dry_run"}; "running" names a task of another kind that it left alone).
[[nodiscard]] server::Router make_task_routes(TaskRouteDeps deps);

} // namespace gemsight::api
