// Stores what a calibration made as a template profile: its manifest says when, at which client size
// and from what each template was cut.
#pragma once

#include "calibration/calibration_engine.hpp"
#include "core/point.hpp"
#include "profiles/template_profile_store.hpp"

#include <memory>
#include <string>

namespace gemsight::calibration {

// The name a calibration's profile gets unless the player names it: "calibration-YYYYMMDD-HHMMSS" (UTC).
[[nodiscard]] std::string default_profile_name();

// Saves into `store` under `name` (replacing a profile of that name), with `client_size` the game's
// client size when the templates were cut. The profile is not activated.
[[nodiscard]] ProfileSaver profile_saver(std::shared_ptr<profiles::TemplateProfileStore> store,
                                         std::string name, core::Size client_size);

} // namespace gemsight::calibration
