// Which of the game's screens a preflight expects: the essence inventory or the delivery-job list.
#pragma once

#include <optional>
#include <string_view>

namespace gemsight::preflight {

enum class PreflightScreen { essence, delivery };

[[nodiscard]] std::string_view to_string(PreflightScreen screen);
// Exactly "essence" or "delivery"; none for anything else.
[[nodiscard]] std::optional<PreflightScreen> parse_preflight_screen(std::string_view text);

} // namespace gemsight::preflight
