// The program's version text and the UI window title built from it.
#pragma once

#include "config/server_config.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace gemsight::config {

// Absent when the recorded text is empty.
[[nodiscard]] std::optional<std::string> version_from_metadata(std::string_view recorded);

// The version recorded in this build, or absent.
[[nodiscard]] const std::optional<std::string>& get_version();

// "Gemsight v{version} ({webview_url})"; without a version, "Gemsight ({webview_url})".
[[nodiscard]] std::string webview_title_for(const ServerConfig& config,
                                            const std::optional<std::string>& version);

// The UI window's title; also the title by which that window is looked up on the desktop.
[[nodiscard]] std::string get_webview_title();

} // namespace gemsight::config
