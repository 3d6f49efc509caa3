// The screen names as they travel in the query string and the JSON answer.
#include "preflight/preflight_screen.hpp"

namespace gemsight::preflight {

std::string_view to_string(PreflightScreen screen) {
    return screen == PreflightScreen::delivery ? "delivery" : "essence";
}

std::optional<PreflightScreen> parse_preflight_screen(std::string_view text) {
    if (text == "essence") {
        return PreflightScreen::essence;
    }
    if (text == "delivery") {
        return PreflightScreen::delivery;
    }
    return std::nullopt;
}

} // namespace gemsight::preflight
