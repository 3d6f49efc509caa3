// Which names a profile and its files may have: safe as one path component on every system.
#pragma once

#include <string>
#include <string_view>

namespace gemsight::profiles {

inline constexpr std::string_view MANIFEST_FILE_NAME = "profile.json";
inline constexpr std::string_view TEMPLATE_EXTENSION = ".png";
inline constexpr std::size_t MAX_NAME_BYTES = 100;

// Why `name` cannot be one path component (empty when it can): empty or too long, not UTF-8, control
// characters, separators or any of : * ? " < > |, "." or "..", a leading or trailing space or dot,
// or a reserved Windows device name (CON, NUL, COM1, LPT1, ... with or without an extension).
[[nodiscard]] std::string unsafe_name_reason(std::string_view name);

// The name as it can be shown in a message: control bytes and bytes that are not UTF-8 as \xNN, cut
// after about 100 bytes.
[[nodiscard]] std::string printable_name(std::string_view name);

// Throws ProfileError("invalid profile name '…': …") unless `name` is a safe component.
void check_profile_name(std::string_view name);

// Throws ProfileError("invalid template name '…': …") unless `name` is a safe component ending in ".png".
void check_template_name(std::string_view name);

} // namespace gemsight::profiles
