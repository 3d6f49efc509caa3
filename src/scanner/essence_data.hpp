// What one recognised essence is, and the verdict on it.
#pragma once

#include "core/labels.hpp"
#include "core/stat_name_hint.hpp"
#include "game_data/records.hpp"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gemsight::scanner {

// A part of the panel that showed something no reading could be trusted for: content in a stat row
// that no template matches, a level that does not fit its row, or a rarity mark that is not one
// plain colour. Such an essence is left alone rather than judged on a guess.
struct UnreadableReading {
    enum class Part { stat, level, rarity };
    Part part = Part::stat;
    int row = 0;             // the stat row (0 at the top); 0 for the rarity
    double best_score = 0.0; // the best template or colour score the reading reached

    // "第 2 条属性", "第 2 条属性的等级" or "稀有度", and the score, for log lines and reports.
    [[nodiscard]] std::string describe() const;

    friend bool operator==(const UnreadableReading&, const UnreadableReading&) = default;
};

// The panel as read: stats and levels row by row (top to bottom), then rarity and button states.
struct EssenceData {
    std::array<std::optional<game_data::StatId>, 3> stats;
    std::array<std::optional<int>, 3> levels;
    core::RarityLabel rarity = core::RarityLabel::OTHER;
    core::AbandonStatusLabel abandon_label = core::AbandonStatusLabel::MAYBE_ABANDONED;
    core::LockStatusLabel lock_label = core::LockStatusLabel::MAYBE_LOCKED;
    // The first part that could not be read, top to bottom; the readings above are then partial.
    std::optional<UnreadableReading> unreadable;
    // With a hinter in the context: what the text of each row that showed a name no template matched
    // looks like. For the player only; no verdict or click looks at it.
    std::vector<core::StatNameHint> stat_hints;

    friend bool operator==(const EssenceData&, const EssenceData&) = default;
};

enum class EssenceQuality { TREASURE, TRASH, SKIP };

struct EvaluationResult {
    EssenceQuality quality = EssenceQuality::SKIP;
    std::string log_message; // colour markup
    std::set<game_data::WeaponId> matched_weapons;
    bool matched_weapons_all_blocked = false;
    bool is_high_level = false;

    friend bool operator==(const EvaluationResult&, const EvaluationResult&) = default;
};

} // namespace gemsight::scanner

template <> struct gemsight::core::LabelTraits<gemsight::scanner::EssenceQuality> {
    static constexpr std::array<std::pair<scanner::EssenceQuality, std::string_view>, 3> entries{{
        {scanner::EssenceQuality::TREASURE, "treasure"},
        {scanner::EssenceQuality::TRASH, "trash"},
        {scanner::EssenceQuality::SKIP, "skip"},
    }};
};
