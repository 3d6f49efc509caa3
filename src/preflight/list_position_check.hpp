// Whether the essence list stands at its top, read from its scrollbar: a scan starts where the list
// stands, so a list left at its bottom by the last scan would be walked from there only.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "preflight/check_result.hpp"

namespace gemsight::preflight {

// `logical` is a capture in the profile's logical pixels of the essence screen. Not at the top:
// warn, with the fix (the dashboard's scroll-to-top). No scrollbar to read: ok, skipped.
[[nodiscard]] CheckResult check_list_position(core::ImageSource& logical,
                                              const layout::ResolutionProfile& profile);

} // namespace gemsight::preflight
