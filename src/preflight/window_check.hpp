// Whether the game window is there to work on: found, not minimised, in front.
#pragma once

#include "preflight/check_result.hpp"

#include <string>

namespace gemsight::preflight {

struct WindowFacts {
    bool found = false;
    bool minimised = false;
    bool foreground = false;
    std::string title; // the title it was found by, or the first title looked for
};

// Missing or minimised: fail (a scan cannot measure a minimised window). Behind another window: warn,
// since a scan brings the game forward itself.
[[nodiscard]] CheckResult check_window(const WindowFacts& facts);

} // namespace gemsight::preflight
