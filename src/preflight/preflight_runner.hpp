// Runs every preflight check on one look at the game window: one capture, a few reads.
#pragma once

#include "game_data/static_game_data.hpp"
#include "preflight/game_window_probe.hpp"
#include "preflight/preflight_report.hpp"
#include "preflight/screen_check.hpp"
#include "preflight/template_profile_facts.hpp"
#include "settings/user_setting.hpp"

#include <memory>
#include <optional>
#include <string>

namespace gemsight::preflight {

// The templates the checks read with, and the template profile they come from (none: the shipped
// templates).
struct PreflightMatchers {
    ScreenMatchers screens;
    std::shared_ptr<const QuietTemplateMatcher<std::string>> stats;
    std::optional<TemplateProfileFacts> template_profile;
};

// Checks that cannot look (no window, no usable capture, another screen) are listed as skipped with
// the reason; a check that throws is a fail naming the error. Never throws for the game's sake.
[[nodiscard]] PreflightReport run_preflight(GameWindowProbe& probe, PreflightScreen screen,
                                            const PreflightMatchers& matchers,
                                            const settings::UserSetting& setting,
                                            const game_data::StaticGameData& static_game_data);

} // namespace gemsight::preflight
