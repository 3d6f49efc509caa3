// Static mounts: every URL segment is decoded and checked on its own, then the result is confined to the
// mount's directory after symbolic links are resolved.
#include "server/static_files.hpp"

#include "core/utf8_path.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace gemsight::server {

namespace {

namespace fs = std::filesystem;

bool safe_segment(const std::string& segment) {
    if (segment == "..") {
        return false;
    }
    // Separators and NUL must not appear inside a decoded segment; a colon could name a drive or an
    // alternate data stream on Windows.
    return segment.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

bool is_within(const fs::path& root, const fs::path& candidate) {
    auto root_it = root.begin();
    auto candidate_it = candidate.begin();
    for (; root_it != root.end(); ++root_it, ++candidate_it) {
        if (root_it->empty() && std::next(root_it) == root.end()) {
            return true; // trailing separator of the root
        }
        if (candidate_it == candidate.end() || *root_it != *candidate_it) {
            return false;
        }
    }
    return true;
}

std::string lower_extension(const fs::path& file) {
    std::string extension = core::utf8_text(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool under_prefix(std::string_view prefix, std::string_view raw_path, std::string_view& rest) {
    if (prefix == "/" || prefix.empty()) {
        rest = raw_path;
        return true;
    }
    std::string_view trimmed = prefix;
    if (trimmed.back() == '/') {
        trimmed.remove_suffix(1);
    }
    if (raw_path.substr(0, trimmed.size()) != trimmed) {
        return false;
    }
    rest = raw_path.substr(trimmed.size());
    return rest.empty() || rest.front() == '/';
}

} // namespace

std::optional<fs::path> resolve_static_path(const fs::path& root, std::string_view encoded_rest) {
    fs::path relative;
    while (!encoded_rest.empty()) {
        const auto slash = encoded_rest.find('/');
        const std::string_view raw_segment = encoded_rest.substr(0, slash);
        encoded_rest = slash == std::string_view::npos ? std::string_view{} : encoded_rest.substr(slash + 1);
        if (raw_segment.empty()) {
            continue;
        }
        auto segment = percent_decode(raw_segment);
        if (!segment || !safe_segment(*segment)) {
            return std::nullopt;
        }
        if (*segment == ".") {
            continue;
        }
        relative /= fs::u8path(*segment);
    }
    std::error_code error;
    const fs::path canonical_root = fs::weakly_canonical(root, error);
    if (error) {
        return std::nullopt;
    }
    const fs::path candidate = fs::weakly_canonical(canonical_root / relative, error);
    if (error || !is_within(canonical_root, candidate)) {
        return std::nullopt;
    }
    return candidate;
}

std::string content_type_for(const fs::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".md", "text/markdown; charset=utf-8"},
        {".csv", "text/csv; charset=utf-8"},
        {".xml", "application/xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/vnd.microsoft.icon"},
        {".bmp", "image/bmp"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".wasm", "application/wasm"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
        {".mp4", "video/mp4"},
        {".webm", "video/webm"},
        {".pdf", "application/pdf"},
    }};
    const std::string extension = lower_extension(file);
    for (const auto& [ext, type] : kTypes) {
        if (ext == extension) {
            return std::string(type);
        }
    }
    return "application/octet-stream";
}

std::optional<Response> serve_static(const StaticMount& mount, std::string_view raw_path) {
    std::string_view rest;
    if (!under_prefix(mount.prefix, raw_path, rest)) {
        return std::nullopt;
    }
    const auto not_found = Response::detail(404, "Not Found");
    auto resolved = resolve_static_path(mount.directory, rest);
    if (!resolved) {
        return not_found;
    }
    std::error_code error;
    fs::path file = *resolved;
    if (fs::is_directory(file, error)) {
        if (mount.kind != MountKind::site) {
            return not_found;
        }
        file /= "index.html";
    }
    if (!fs::is_regular_file(file, error)) {
        return not_found;
    }
    return Response::file_body(file, content_type_for(file));
}

} // namespace gemsight::server
