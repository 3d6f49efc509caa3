// What a diagnostic bundle is gathered from in the running program, and the folder it is saved in.
#pragma once

#include "diagnostics/bundle_sources.hpp"
#include "diagnostics/diagnostics_folder.hpp"

#include <filesystem>
#include <memory>

namespace gemsight::wiring {

// diagnostics/ in the root directory; built on the first call, the same object afterwards.
[[nodiscard]] std::shared_ptr<diagnostics::DiagnosticsFolder> get_diagnostics_folder();

// The process's own sources: the game window manager and a probe over it, the settings in force, the
// process settings, the preflight service's last answer (or a fresh one), the logs folder, the report
// store, the shared recognizers and the active template profile.
[[nodiscard]] diagnostics::BundleInputs get_bundle_inputs();

// The folder of the template profile recognition reads with now, or why there is none.
[[nodiscard]] diagnostics::Gathered<std::filesystem::path> active_template_profile_for_bundle();

} // namespace gemsight::wiring
