// What one recognised essence is, and the verdict on it.
#pragma once

#include "core/labels.hpp"
#include "game_data/records.hpp"

#include <array>
#include <optional>
#include <set>
#include <string>

namespace gemsight::scanner {

// The panel as read: stats and levels row by row (top to bottom), then rarity and button states.
struct EssenceData {
    std::array<std::optional<game_data::StatId>, 3> stats;
    std::array<std::optional<int>, 3> levels;
    core::RarityLabel rarity = core::RarityLabel::OTHER;
    core::AbandonStatusLabel abandon_label = core::AbandonStatusLabel::MAYBE_ABANDONED;
    core::LockStatusLabel lock_label = core::LockStatusLabel::MAYBE_LOCKED;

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
