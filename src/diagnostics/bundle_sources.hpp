// Gathers a diagnostic bundle's sources from the running program's objects (or the tool's), so the
// endpoint and gemsight-tool collect the same things the same way.
#pragma once

#include "config/server_config.hpp"
#include "diagnostics/diagnostic_bundle.hpp"
#include "preflight/game_window_probe.hpp"
#include "reports/report_store.hpp"
#include "settings/user_setting.hpp"
#include "window/window_manager.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gemsight::diagnostics {

// The log's tail kept in a bundle.
inline constexpr std::size_t LOG_TAIL_BYTES = 2 * 1024 * 1024;

// What a bundle keeps of the active template profile's folder: profile.json and the PNG templates.
inline constexpr std::size_t TEMPLATE_PROFILE_MAX_BYTES = 32 * 1024 * 1024;

struct BundleInputs {
    std::optional<std::string> version;
    std::shared_ptr<window::WindowManager> game_window;
    // Looks at the game window (state, size, DPI, one capture); never restores or raises it.
    std::shared_ptr<preflight::GameWindowProbe> probe;
    std::function<settings::UserSetting()> user_setting;
    std::optional<config::ServerConfig> server_config;
    // The preflight the UI last saw, if any; otherwise `run_preflight` runs one now.
    std::function<std::optional<preflight::PreflightReport>()> last_preflight;
    std::function<preflight::PreflightReport()> run_preflight;
    std::filesystem::path logs_dir;
    std::shared_ptr<const reports::ReportStore> report_store;
    std::function<scanner::ScannerContext()> scanner_context;
    // The folder of the template profile recognition reads with, or why there is none.
    std::function<Gathered<std::filesystem::path>()> active_template_profile;
};

// Brings the game window forward first (as saving a screenshot does), so the capture shows the game
// and not what covers it; a window still not in front afterwards is not captured. Every source that
// cannot be had is recorded with the reason; never throws for the game's or a file's sake.
[[nodiscard]] DiagnosticSources gather_bundle_sources(const BundleInputs& inputs);

} // namespace gemsight::diagnostics
