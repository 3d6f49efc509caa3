// Text and JSON renderings of a profile, for debug log lines, tools and the API.
#pragma once

#include "layout/resolution_profile.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace gemsight::logging {
class PropertyDump;
}

namespace gemsight::layout {

// Lists every member as a property, so logging::str_properties_and_attrs(profile) gives the
// "NAME: value" dump used in debug lines.
void describe_properties(logging::PropertyDump& dump, const ResolutionProfile& profile);

// A member value as debug text: Point(x=.., y=..), Region(p0=.., p1=..), (w, h), [a, b, ...].
[[nodiscard]] std::string to_text(const ProfileValue& value);

// One key per member in declaration order: a point as [x, y], a region as [[x0, y0], [x1, y1]],
// RESOLUTION as [w, h], lists as arrays (level points nested by stat).
[[nodiscard]] nlohmann::ordered_json to_json(const ResolutionProfile& profile);

[[nodiscard]] nlohmann::ordered_json to_json(const ProfileValue& value);

} // namespace gemsight::layout
