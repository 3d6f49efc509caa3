// The diagnostic bundle's sources in the running program.
#include "wiring/diagnostics_providers.hpp"

#include "config/paths.hpp"
#include "config/version.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/profile_providers.hpp"
#include "wiring/recognition_providers.hpp"
#include "wiring/request_providers.hpp"
#include "wiring/service_providers.hpp"

#include <mutex>

namespace gemsight::wiring {

diagnostics::Gathered<std::filesystem::path> active_template_profile_for_bundle() {
    ActiveTemplateProfile active = get_active_template_profile();
    if (active.dir) {
        return {std::move(active.dir), {}};
    }
    return diagnostics::missing_because<std::filesystem::path>(std::move(active.why_none));
}

std::shared_ptr<diagnostics::DiagnosticsFolder> get_diagnostics_folder() {
    static std::mutex mutex;
    static std::shared_ptr<diagnostics::DiagnosticsFolder> folder;
    const std::lock_guard lock(mutex);
    if (!folder) {
        folder = std::make_shared<diagnostics::DiagnosticsFolder>(config::get_root_dir() / "diagnostics");
    }
    return folder;
}

diagnostics::BundleInputs get_bundle_inputs() {
    diagnostics::BundleInputs inputs;
    inputs.version = config::get_version();
    inputs.game_window = get_game_window_manager();
    inputs.probe = std::make_shared<preflight::DesktopGameWindowProbe>(inputs.game_window);
    inputs.user_setting = [] { return get_user_setting_manager_dep()->get_user_setting(); };
    inputs.server_config = config::get_server_config();
    inputs.last_preflight = [] { return get_preflight_service()->last_report(); };
    inputs.run_preflight = [] { return get_preflight_service()->run(preflight::PreflightScreen::essence); };
    inputs.logs_dir = config::get_logs_dir();
    inputs.report_store = get_report_store();
    inputs.scanner_context = [] { return get_scanner_context_dep(); };
    inputs.active_template_profile = active_template_profile_for_bundle;
    return inputs;
}

} // namespace gemsight::wiring
