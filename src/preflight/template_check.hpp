// Whether the game's text matches the templates: each stat row of the selected essence either reads
// as a stat with a confident score or is empty.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "preflight/check_result.hpp"
#include "preflight/quiet_template_matcher.hpp"

#include <string>

namespace gemsight::preflight {

// `logical` is a capture of the essence screen in the profile's logical pixels. A row with ink that
// no template matches confidently: fail (the game draws its text differently: calibrate). No stat at
// all (nothing selected): warn.
[[nodiscard]] CheckResult check_templates(core::ImageSource& logical,
                                          const layout::ResolutionProfile& profile,
                                          const QuietTemplateMatcher<std::string>& stat_matcher);

} // namespace gemsight::preflight
