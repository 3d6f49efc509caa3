// Reads the selected essence off the inventory screen: scene check, one-capture recognition, one-shot
// verdict.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/essence_data.hpp"
#include "scanner/evaluation.hpp"
#include "scanner/scanner_context.hpp"
#include "settings/user_setting.hpp"

#include <optional>
#include <string>

namespace gemsight::scanner {

// True when the source has the profile's logical size and shows the essence screen; otherwise the
// reason is logged as a warning.
[[nodiscard]] bool check_scene(core::ImageSource& image_source, const ScannerContext& ctx,
                               const layout::ResolutionProfile& profile);

// The part of the client area the recognition reads: the union of the stat, rarity and button regions
// and of the squares sampled around the level icons.
[[nodiscard]] core::Region essence_panel_region(const ScannerContext& ctx,
                                                const layout::ResolutionProfile& profile);

// Captures the detail panel (essence_panel_region, inside the source's client area) once and reads
// every panel region from that capture; logs what it found.
[[nodiscard]] EssenceData recognize_essence(core::ImageSource& image_source, const ScannerContext& ctx,
                                            const layout::ResolutionProfile& profile);

// What makes the reading untrustworthy, if anything: a part the pass could not read, or levels that
// do not fit the stats beside them (a stat always has a level, an empty row none).
[[nodiscard]] std::optional<UnreadableReading> find_unreadable(const EssenceData& data);

// The stats as the recognition line writes them ("暴击率提升+3、无、追击+1"), naming an essence in logs.
[[nodiscard]] std::string plain_stats_text(const EssenceData& data,
                                           const game_data::StaticGameData& static_game_data);

// What the one-shot flow read of the selected essence: the reading, and either why it was not judged
// (a part it could not read, or button states it could not tell) or the verdict.
struct OneShotReading {
    EssenceData data;
    std::optional<UnreadableReading> unreadable;
    bool uncertain_state = false;
    std::optional<EvaluationResult> result;
};

// The one-shot flow without clicks: one capture, scene check, recognition and the verdict line.
// Nothing when the screen is not the essence screen.
std::optional<OneShotReading> recognize_once(core::ImageSource& image_source, const ScannerContext& ctx,
                                             const settings::UserSetting& user_setting,
                                             const layout::ResolutionProfile& profile);

} // namespace gemsight::scanner
