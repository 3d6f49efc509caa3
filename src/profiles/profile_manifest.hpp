// A template profile's description, profile.json: what it holds, when and at which size it was made.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gemsight::profiles {

// The game screen a profile's templates were cut from.
enum class ProfileScreen { essence, delivery };

inline constexpr std::array<std::pair<ProfileScreen, std::string_view>, 2> PROFILE_SCREEN_TEXTS{{
    {ProfileScreen::essence, "essence"},
    {ProfileScreen::delivery, "delivery"},
}};

[[nodiscard]] std::string_view to_string(ProfileScreen screen);
[[nodiscard]] std::optional<ProfileScreen> parse_profile_screen(std::string_view text);

// One template of a profile: its file name (a shipped template's name, e.g. "已锁定.png" or
// "attr_vigor.png") and where it came from (free text, e.g. "calibration: stat names" or "imported").
struct ProfileTemplateInfo {
    std::string name;
    std::string source;

    bool operator==(const ProfileTemplateInfo&) const = default;
};

struct ProfileManifest {
    static constexpr int VERSION = 1;

    std::string name;
    std::string created_at; // ISO 8601 in UTC, "2026-12-18T01:02:03Z"
    int client_width = 0;   // the game's client size the templates were cut at
    int client_height = 0;
    std::vector<ProfileScreen> screens; // which screens the templates cover
    std::vector<ProfileTemplateInfo> templates;

    bool operator==(const ProfileManifest&) const = default;
};

// profile.json's text: the fields above in that order, with "version" first, 4-space indented UTF-8.
[[nodiscard]] std::string manifest_to_json_text(const ProfileManifest& manifest);
[[nodiscard]] nlohmann::ordered_json manifest_to_json(const ProfileManifest& manifest);

// Parses and checks profile.json. Throws ProfileError naming the field for anything missing, of the
// wrong type or invalid (an unsafe profile or template name, a non-positive size, an unknown screen,
// a template listed twice, another version).
[[nodiscard]] ProfileManifest parse_manifest(std::string_view json_text);

// The current time as created_at text.
[[nodiscard]] std::string current_utc_timestamp();

} // namespace gemsight::profiles
