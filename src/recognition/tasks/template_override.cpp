// Finding a profile's replacement for a shipped template.
#include "recognition/tasks/template_override.hpp"

#include "core/utf8_path.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <system_error>

namespace gemsight::recognition::tasks {

namespace fs = std::filesystem;

TemplateOverride template_override_for(const fs::path& profile_dir) {
    const fs::path manifest = profile_dir / "profile.json";
    std::error_code ec;
    const auto written = fs::last_write_time(manifest, ec);
    const auto size = ec ? 0 : fs::file_size(manifest, ec);
    if (ec) {
        throw std::invalid_argument(
            fmt::format("{} is not a template profile (no profile.json)", core::utf8_text(profile_dir)));
    }
    return {profile_dir, fmt::format("{}:{}", written.time_since_epoch().count(), size)};
}

fs::path overridden_template_path(const fs::path& shipped, const TemplateOverride& templates) {
    if (templates.empty()) {
        return shipped;
    }
    fs::path replacement = templates.dir / shipped.filename();
    std::error_code ec;
    return fs::is_regular_file(replacement, ec) ? replacement : shipped;
}

} // namespace gemsight::recognition::tasks
