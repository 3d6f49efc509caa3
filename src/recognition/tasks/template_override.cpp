// Finding a profile's replacement for a shipped template.
#include "recognition/tasks/template_override.hpp"

#include "core/utf8_path.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace gemsight::recognition::tasks {

namespace fs = std::filesystem;

TemplateOverride template_override_for(const fs::path& profile_dir) {
    std::error_code ec;
    if (!fs::is_regular_file(profile_dir / "profile.json", ec)) {
        throw std::invalid_argument(
            fmt::format("{} is not a template profile (no profile.json)", core::utf8_text(profile_dir)));
    }
    // Every file's name, time and size: a template edited or replaced in place, not only a profile
    // written anew, gives another revision.
    std::vector<std::string> files;
    for (fs::directory_iterator it(profile_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec)) {
            continue;
        }
        const auto written = it->last_write_time(file_ec);
        const auto size = file_ec ? 0 : it->file_size(file_ec);
        files.push_back(fmt::format("{}:{}:{}", core::utf8_text(it->path().filename()),
                                    file_ec ? 0 : written.time_since_epoch().count(), size));
    }
    if (ec) {
        throw std::invalid_argument(
            fmt::format("{} cannot be read: {}", core::utf8_text(profile_dir), ec.message()));
    }
    std::sort(files.begin(), files.end());
    std::string listing;
    for (const auto& file : files) {
        listing += file;
        listing += '\n';
    }
    return {profile_dir, fmt::format("{}:{:016x}", files.size(), std::hash<std::string>{}(listing))};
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
