// A template profile's folder over the shipped templates: a PNG there replaces the shipped template of
// the same file name. This is the one place recognizer profiles learn about template profiles.
#pragma once

#include "recognition/template_recognizer.hpp"

#include <compare>
#include <filesystem>
#include <string>

namespace gemsight::recognition::tasks {

struct TemplateOverride {
    std::filesystem::path dir; // empty: the shipped templates only
    // Differs whenever the folder's files may have changed (a profile replaced under the same name),
    // so recognizers cached for the old content are not handed out for the new.
    std::string revision;

    [[nodiscard]] bool empty() const { return dir.empty(); }
    auto operator<=>(const TemplateOverride&) const = default;
};

// The override for a profile folder as it is now. Throws std::invalid_argument when the folder holds
// no profile.json (it is not a profile).
[[nodiscard]] TemplateOverride template_override_for(const std::filesystem::path& profile_dir);

// The path a template is read from: the override folder's file of the same name when there is one.
[[nodiscard]] std::filesystem::path overridden_template_path(const std::filesystem::path& shipped,
                                                             const TemplateOverride& templates);

template <typename LabelT>
[[nodiscard]] RecognitionProfile<LabelT> apply_template_override(RecognitionProfile<LabelT> profile,
                                                                 const TemplateOverride& templates) {
    for (auto& descriptor : profile.templates) {
        descriptor.path = overridden_template_path(descriptor.path, templates);
    }
    return profile;
}

} // namespace gemsight::recognition::tasks
