// The once-per-process services and window managers, and the two hooks the program connects at
// start: where the event stream's lines go and how the UI window is closed.
#pragma once

#include "reports/report_store.hpp"
#include "services/audio_service.hpp"
#include "services/scanner_service.hpp"
#include "services/system_service.hpp"
#include "window/window_manager.hpp"

#include <functional>
#include <memory>
#include <string>

namespace gemsight::wiring {

// Each builds its object on the first call, exactly once even when threads race, and returns that
// same object for the life of the process. A failed construction is not kept: the next call retries.
[[nodiscard]] std::shared_ptr<services::AudioService> get_audio_service();
[[nodiscard]] std::shared_ptr<services::ScannerService> get_scanner_service();
[[nodiscard]] std::shared_ptr<services::SystemService> get_system_service();
// The scan reports folder; the task service's runs save their reports into it.
[[nodiscard]] std::shared_ptr<reports::ReportStore> get_report_store();
// Finds the window titled "Norvane".
[[nodiscard]] std::shared_ptr<window::WindowManager> get_game_window_manager();
// Finds the UI window by its own title, "Gemsight v{version} ({webview_url})".
[[nodiscard]] std::shared_ptr<window::WindowManager> get_webview_window_manager();

// Where the task events go, one JSON line each (the event stream's publish). Any time, any thread;
// an empty function drops them, which is also the state until something is set.
void set_event_publisher(std::function<void(std::string line)> publisher);
// How the exit flow closes the UI window; must be callable from any thread. Until set, closing is a
// no-op (a process without a UI window).
void set_ui_window_closer(std::function<void()> close_ui_window);

} // namespace gemsight::wiring
