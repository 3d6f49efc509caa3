// The program's version text and the UI window title built from it.
#include "config/version.hpp"

#include "config/version_metadata.hpp"

#include <fmt/format.h>

namespace gemsight::config {

std::optional<std::string> version_from_metadata(std::string_view recorded) {
    if (recorded.empty()) {
        return std::nullopt;
    }
    return std::string(recorded);
}

const std::optional<std::string>& get_version() {
    static const std::optional<std::string> version = version_from_metadata(detail::RECORDED_VERSION);
    return version;
}

std::string webview_title_for(const ServerConfig& config, const std::optional<std::string>& version) {
    if (!version) {
        return fmt::format("Gemsight ({})", config.webview_url());
    }
    return fmt::format("Gemsight v{} ({})", *version, config.webview_url());
}

std::string get_webview_title() {
    return webview_title_for(get_server_config(), get_version());
}

} // namespace gemsight::config
