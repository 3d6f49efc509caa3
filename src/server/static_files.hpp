// Static file mounts: safe resolution of a URL path under a directory, and content types by extension.
#pragma once

#include "server/http_types.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gemsight::server {

enum class MountKind {
    files, // answers files only; a directory is 404
    site,  // a directory (the root included) answers with its index.html
};

struct StaticMount {
    std::string prefix; // "/api/data", or "/" for the front end
    std::filesystem::path directory;
    MountKind kind = MountKind::files;
};

// Maps the encoded path below a mount (the part after its prefix) to a path inside `root`.
// Nothing is returned for any path that could name something outside `root`: a ".." segment, an
// encoded slash or backslash, a NUL, a drive or device name, or a symbolic link that leads out.
// The result may not exist.
[[nodiscard]] std::optional<std::filesystem::path> resolve_static_path(const std::filesystem::path& root,
                                                                       std::string_view encoded_rest);

// "text/html; charset=utf-8", "application/json", "image/png", ...; "application/octet-stream" when unknown.
[[nodiscard]] std::string content_type_for(const std::filesystem::path& file);

// If `raw_path` lies under the mount's prefix, the answer for it (a file or 404); otherwise nothing.
[[nodiscard]] std::optional<Response> serve_static(const StaticMount& mount, std::string_view raw_path);

} // namespace gemsight::server
