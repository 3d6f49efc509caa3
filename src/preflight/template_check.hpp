// Whether the game's text matches the templates: each stat row of the selected essence either reads
// as a stat with a confident score or is empty; and whether the template profile in use was made at
// the game window's size.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "preflight/check_result.hpp"
#include "preflight/quiet_template_matcher.hpp"
#include "preflight/template_profile_facts.hpp"

#include <optional>
#include <string>

namespace gemsight::preflight {

// The templates the stat rows are read with, and the profile they come from (none: the shipped ones).
struct StatTemplates {
    const QuietTemplateMatcher<std::string>& matcher;
    const std::optional<TemplateProfileFacts>& profile;
};

// `logical` is a capture of the essence screen in the profile's logical pixels; `client_size` the
// game window's client size. A row is read as recognition reads it (the ink and margin rules
// included) and must score at least the high threshold. A row with ink that does not read so: fail
// (the game draws its text differently: calibrate). A template profile made at another client size:
// warn. No stat at all (nothing selected): warn.
[[nodiscard]] CheckResult check_templates(core::ImageSource& logical,
                                          const layout::ResolutionProfile& profile,
                                          const StatTemplates& templates, core::Size client_size);

} // namespace gemsight::preflight
