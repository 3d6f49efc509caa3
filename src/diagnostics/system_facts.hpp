// Facts about this build and the machine it runs on, for a bug report.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace gemsight::diagnostics {

// The version (null without one), the build type, the compiler, the target system, OpenCV's version.
[[nodiscard]] nlohmann::ordered_json build_facts(const std::optional<std::string>& version);

// The operating system's name, release and version, and the machine architecture.
[[nodiscard]] nlohmann::ordered_json operating_system_facts();

// The name the running window manager gives itself (EWMH on X11); none where there is no display,
// no EWMH window manager, or no such notion (Windows: its desktop window manager is always there).
[[nodiscard]] std::optional<std::string> window_manager_name();

// The session variables that say which desktop runs (XDG_CURRENT_DESKTOP, XDG_SESSION_TYPE, ...),
// those that are set.
[[nodiscard]] nlohmann::ordered_json desktop_session_variables();

} // namespace gemsight::diagnostics
