// Naming and saving diagnostic bundles.
#include "diagnostics/diagnostics_folder.hpp"

#include "core/local_time.hpp"
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "settings/atomic_file.hpp"

#include <fmt/format.h>

#include <regex>
#include <utility>

namespace gemsight::diagnostics {

std::string bundle_file_name(std::chrono::system_clock::time_point moment, int ordinal) {
    const std::tm local = core::local_time(std::chrono::system_clock::to_time_t(moment));
    std::string name =
        fmt::format("gemsight_diag_{:04}{:02}{:02}_{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1,
                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (ordinal > 1) {
        name += fmt::format("_{}", ordinal);
    }
    return name + ".zip";
}

bool is_bundle_file_name(std::string_view name) {
    static const std::regex pattern(R"(gemsight_diag_\d{8}_\d{6}(_[1-9]\d*)?\.zip)");
    return std::regex_match(name.begin(), name.end(), pattern);
}

DiagnosticsFolder::DiagnosticsFolder(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::filesystem::path DiagnosticsFolder::save(std::string_view archive,
                                              std::chrono::system_clock::time_point moment) {
    const std::lock_guard lock(save_mutex_);
    std::filesystem::create_directories(directory_);
    if (!cleaned_) {
        cleaned_ = true;
        if (const std::size_t removed = settings::remove_stale_temporaries(directory_); removed > 0) {
            logging::logger().info("Removed {} unfinished diagnostic bundle file(s).", removed);
        }
    }
    std::filesystem::path path = directory_ / bundle_file_name(moment);
    for (int ordinal = 2; std::filesystem::exists(path); ++ordinal) {
        path = directory_ / bundle_file_name(moment, ordinal);
    }
    settings::atomic_write_file(path, archive);
    return path;
}

} // namespace gemsight::diagnostics
