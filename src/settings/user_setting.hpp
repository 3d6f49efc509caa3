// UserSetting: the player's settings record, its enumerations, validation from JSON and file text.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gemsight::settings {

enum class Action {
    KEEP,
    LOCK,
    DEPRECATE,
    UNLOCK,
    UNDEPRECATE,
    UNLOCK_AND_UNDEPRECATE,
    DEPRECATE_IF_NOT_LOCKED,
    LOCK_IF_NOT_DEPRECATED,
};

enum class NonFiveStarBehavior { PROCESS, SKIP };

inline constexpr std::array<std::pair<Action, std::string_view>, 8> kActionTexts{{
    {Action::KEEP, "keep"},
    {Action::LOCK, "lock"},
    {Action::DEPRECATE, "deprecate"},
    {Action::UNLOCK, "unlock"},
    {Action::UNDEPRECATE, "undeprecate"},
    {Action::UNLOCK_AND_UNDEPRECATE, "unlock_and_undeprecate"},
    {Action::DEPRECATE_IF_NOT_LOCKED, "deprecate_if_not_locked"},
    {Action::LOCK_IF_NOT_DEPRECATED, "lock_if_not_deprecated"},
}};

inline constexpr std::array<std::pair<NonFiveStarBehavior, std::string_view>, 2> kNonFiveStarBehaviorTexts{{
    {NonFiveStarBehavior::PROCESS, "process"},
    {NonFiveStarBehavior::SKIP, "skip"},
}};

[[nodiscard]] constexpr std::string_view to_string(Action value) {
    for (const auto& [member, text] : kActionTexts) {
        if (member == value) {
            return text;
        }
    }
    return {};
}
[[nodiscard]] constexpr std::string_view to_string(NonFiveStarBehavior value) {
    for (const auto& [member, text] : kNonFiveStarBehaviorTexts) {
        if (member == value) {
            return text;
        }
    }
    return {};
}
// Exact lower-case text only; absent for anything else.
[[nodiscard]] constexpr std::optional<Action> parse_action(std::string_view text) {
    for (const auto& [member, member_text] : kActionTexts) {
        if (member_text == text) {
            return member;
        }
    }
    return std::nullopt;
}
[[nodiscard]] constexpr std::optional<NonFiveStarBehavior>
parse_non_five_star_behavior(std::string_view text) {
    for (const auto& [member, member_text] : kNonFiveStarBehaviorTexts) {
        if (member_text == text) {
            return member;
        }
    }
    return std::nullopt;
}

// One treasure rule: three stat IDs, each possibly null (an empty stat slot).
struct EssenceStats {
    std::optional<std::string> attribute;
    std::optional<std::string> secondary;
    std::optional<std::string> skill;

    friend bool operator==(const EssenceStats&, const EssenceStats&) = default;
};

struct UserSetting {
    static constexpr int VERSION = 3;

    int version = VERSION;
    std::vector<std::string> trash_weapon_ids;
    std::vector<EssenceStats> treasure_essence_stats;
    Action treasure_action = Action::LOCK;
    Action trash_action = Action::UNLOCK;
    NonFiveStarBehavior non_five_star_behavior = NonFiveStarBehavior::PROCESS;
    bool high_level_treasure_enabled = false;
    int high_level_treasure_attribute_threshold = 3;
    int high_level_treasure_secondary_threshold = 3;
    int high_level_treasure_skill_threshold = 3;
    bool auto_page_flip = true;
    // Wait for the game's screen to answer each click instead of the fixed pauses. Written to the
    // file and the API only when on, so a default config.json stays exactly the standard file.
    bool fast_scan = false;
    // The template profile (profiles/<name>/ in the root) whose templates replace the shipped ones of
    // the same names; absent or null: the shipped templates. Written only when set, like fast_scan.
    std::optional<std::string> template_profile;

    // Validates a whole record: missing keys take defaults, unknown keys are ignored, and every
    // violation is collected into one SettingsValidationError.
    [[nodiscard]] static UserSetting from_json(const nlohmann::json& data);
    [[nodiscard]] static UserSetting from_json(const nlohmann::ordered_json& data);

    // The fields in declaration order, as config.json and the settings API write them.
    [[nodiscard]] nlohmann::ordered_json to_json() const;
    // The exact text of config.json: 4-space indentation, non-ASCII characters unescaped.
    [[nodiscard]] std::string to_file_text() const;
    // "version=3 trash_weapon_ids=[] ..." for log lines.
    [[nodiscard]] std::string describe() const;

    // Copies every field of other; this record stays the same object.
    void update_from_model(const UserSetting& other);
    // Validates data as a complete record, then copies it; on failure this record is unchanged.
    void update_from_dict(const nlohmann::json& data);
    void update_from_dict(const nlohmann::ordered_json& data);

    friend bool operator==(const UserSetting&, const UserSetting&) = default;
};

} // namespace gemsight::settings
