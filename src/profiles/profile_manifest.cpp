// profile.json: writing, and reading with a check of every field.
#include "profiles/profile_manifest.hpp"

#include "profiles/profile_errors.hpp"
#include "profiles/profile_names.hpp"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <set>

namespace gemsight::profiles {

using Json = nlohmann::ordered_json;

std::string_view to_string(ProfileScreen screen) {
    for (const auto& [value, text] : PROFILE_SCREEN_TEXTS) {
        if (value == screen) {
            return text;
        }
    }
    return "unknown";
}

std::optional<ProfileScreen> parse_profile_screen(std::string_view text) {
    for (const auto& [value, value_text] : PROFILE_SCREEN_TEXTS) {
        if (value_text == text) {
            return value;
        }
    }
    return std::nullopt;
}

Json manifest_to_json(const ProfileManifest& manifest) {
    Json screens = Json::array();
    for (const auto screen : manifest.screens) {
        screens.push_back(std::string(to_string(screen)));
    }
    Json templates = Json::array();
    for (const auto& info : manifest.templates) {
        templates.push_back(Json{{"name", info.name}, {"source", info.source}});
    }
    return Json{{"version", ProfileManifest::VERSION},     {"name", manifest.name},
                {"created_at", manifest.created_at},       {"client_width", manifest.client_width},
                {"client_height", manifest.client_height}, {"screens", std::move(screens)},
                {"templates", std::move(templates)}};
}

std::string manifest_to_json_text(const ProfileManifest& manifest) {
    return manifest_to_json(manifest).dump(4) + "\n";
}

namespace {

[[noreturn]] void bad_field(std::string_view field, std::string_view why) {
    throw ProfileError(fmt::format("bad profile.json: '{}' {}", field, why));
}

const Json& member(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        bad_field(key, "is missing");
    }
    return *found;
}

std::string text_member(const Json& object, std::string_view key, std::string_view field) {
    const Json& value = member(object, key);
    if (!value.is_string()) {
        bad_field(field, "must be text");
    }
    return value.get<std::string>();
}

int size_member(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 16384) {
        bad_field(key, "must be a whole number from 1 to 16384");
    }
    return value.get<int>();
}

} // namespace

ProfileManifest parse_manifest(std::string_view json_text) {
    Json document;
    try {
        document = Json::parse(json_text);
    } catch (const Json::exception& error) {
        throw ProfileError(fmt::format("bad profile.json: not JSON ({})", error.what()));
    }
    if (!document.is_object()) {
        throw ProfileError("bad profile.json: not a JSON object");
    }
    const Json& version = member(document, "version");
    if (!version.is_number_integer() || version.get<long long>() != ProfileManifest::VERSION) {
        bad_field("version", fmt::format("must be {}", ProfileManifest::VERSION));
    }
    ProfileManifest manifest;
    manifest.name = text_member(document, "name", "name");
    if (const auto reason = unsafe_name_reason(manifest.name); !reason.empty()) {
        bad_field("name", "is not a usable profile name: " + reason);
    }
    manifest.created_at = text_member(document, "created_at", "created_at");
    manifest.client_width = size_member(document, "client_width");
    manifest.client_height = size_member(document, "client_height");

    const Json& screens = member(document, "screens");
    if (!screens.is_array()) {
        bad_field("screens", "must be a list");
    }
    for (const auto& screen : screens) {
        const auto parsed =
            screen.is_string() ? parse_profile_screen(screen.get<std::string>()) : std::nullopt;
        if (!parsed) {
            bad_field("screens", "may hold only \"essence\" and \"delivery\"");
        }
        manifest.screens.push_back(*parsed);
    }

    const Json& templates = member(document, "templates");
    if (!templates.is_array()) {
        bad_field("templates", "must be a list");
    }
    std::set<std::string> names;
    for (const auto& entry : templates) {
        if (!entry.is_object()) {
            bad_field("templates", "must hold objects with a name and a source");
        }
        ProfileTemplateInfo info{.name = text_member(entry, "name", "templates[].name"),
                                 .source = text_member(entry, "source", "templates[].source")};
        if (const auto reason = unsafe_name_reason(info.name);
            !reason.empty() || !info.name.ends_with(TEMPLATE_EXTENSION)) {
            bad_field("templates[].name",
                      fmt::format("'{}' is not a usable template name: {}", printable_name(info.name),
                                  reason.empty() ? "it must end in .png" : reason));
        }
        if (!names.insert(info.name).second) {
            bad_field("templates[].name", fmt::format("lists '{}' twice", printable_name(info.name)));
        }
        manifest.templates.push_back(std::move(info));
    }
    return manifest;
}

std::string current_utc_timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    ::gmtime_s(&utc, &now);
#else
    ::gmtime_r(&now, &utc);
#endif
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

} // namespace gemsight::profiles
