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

// Why a bundle holds no template profile while the program has no setting for an active one.
inline constexpr const char* NO_ACTIVE_TEMPLATE_PROFILE =
    "this build has no setting for an active template profile; it reads with the shipped templates";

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
    // Why the bundle holds no template profile; empty once profiles exist.
    std::string template_profile_missing;
};

// Brings the game window forward first (as saving a screenshot does), so the capture shows the game
// and not what covers it; a window still not in front afterwards is not captured. Every source that
// cannot be had is recorded with the reason; never throws for the game's or a file's sake.
[[nodiscard]] DiagnosticSources gather_bundle_sources(const BundleInputs& inputs);

} // namespace gemsight::diagnostics
