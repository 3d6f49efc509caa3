// What a diagnostic bundle is gathered from in the running program, and the folder it is saved in.
#pragma once

#include "diagnostics/bundle_sources.hpp"
#include "diagnostics/diagnostics_folder.hpp"

#include <memory>

namespace gemsight::wiring {

// diagnostics/ in the root directory; built on the first call, the same object afterwards.
[[nodiscard]] std::shared_ptr<diagnostics::DiagnosticsFolder> get_diagnostics_folder();

// The process's own sources: the game window manager and a probe over it, the settings in force, the
// process settings, the preflight service's last answer (or a fresh one), the logs folder, the report
// store and the shared recognizers.
[[nodiscard]] diagnostics::BundleInputs get_bundle_inputs();

} // namespace gemsight::wiring
