// What the preflight knows of the template profile recognition reads with: its name and the game's
// client size its templates were cut at.
#pragma once

#include "core/point.hpp"

#include <optional>
#include <string>

namespace gemsight::preflight {

struct TemplateProfileFacts {
    std::string name;
    // From the profile's profile.json; none when that cannot be read.
    std::optional<core::Size> client_size;
};

} // namespace gemsight::preflight
