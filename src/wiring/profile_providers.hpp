// The template profiles: the store over the root's profiles/ folder, and which profile's templates
// recognition uses now.
#pragma once

#include "profiles/template_profile_store.hpp"
#include "recognition/tasks/template_override.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace gemsight::wiring {

// One store per process over the profiles/ folder of the process environment's profiles_root (by default
// config::get_root_dir()).
[[nodiscard]] std::shared_ptr<profiles::TemplateProfileStore> get_template_profile_store();

// The templates recognition uses for the next task: the folder this process was told to use
// (use_template_profile_dir), else the folder of the user setting `template_profile`, else the shipped
// templates (an empty override). A setting naming a profile that is missing or damaged falls back to
// the shipped templates with a warning.
[[nodiscard]] recognition::tasks::TemplateOverride get_template_override_dep();

// The folder of the template profile get_template_override_dep() reads with, or why there is none
// (no profile is active, or the settings name one that cannot be used), for a bug report.
struct ActiveTemplateProfile {
    std::optional<std::filesystem::path> dir;
    std::string why_none; // empty when there is a folder
};
[[nodiscard]] ActiveTemplateProfile get_active_template_profile();

// For gemsight-tool's --profile-dir: use this profile folder whatever the settings say (an empty path
// returns to the settings). Throws std::invalid_argument when the folder holds no profile.json.
void use_template_profile_dir(const std::filesystem::path& dir);

} // namespace gemsight::wiring
