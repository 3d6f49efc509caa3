// The process-wide preflight service, over the game window, the shared recognizers' templates, the
// settings and the static data.
#pragma once

#include "preflight/preflight_runner.hpp"
#include "preflight/preflight_service.hpp"

#include <memory>

namespace gemsight::wiring {

// Built on the first call; the same object afterwards, from any thread. A failed construction is not
// kept: the next call tries again.
[[nodiscard]] std::shared_ptr<preflight::PreflightService> get_preflight_service();

// The preflight's quiet matchers over the scene and stat templates recognition uses now (the active
// template profile's, see get_template_override_dep), with that profile's name and size. The
// recognizers are the shared ones, built once per profile folder and revision, so a call where
// nothing changed costs a look at the profile folder.
[[nodiscard]] preflight::PreflightMatchers get_preflight_matchers();

} // namespace gemsight::wiring
