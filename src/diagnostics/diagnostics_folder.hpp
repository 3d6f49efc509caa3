// The diagnostics folder: bundles saved as "gemsight_diag_YYYYmmdd_HHMMSS.zip", each under a name of
// its own and written whole or not at all.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace gemsight::diagnostics {

// "gemsight_diag_YYYYmmdd_HHMMSS.zip" for a moment in local time, or with "_N" (N from 2) before
// ".zip" for the N-th bundle of that second.
[[nodiscard]] std::string bundle_file_name(std::chrono::system_clock::time_point moment, int ordinal = 1);
[[nodiscard]] bool is_bundle_file_name(std::string_view name);

class DiagnosticsFolder {
public:
    explicit DiagnosticsFolder(std::filesystem::path directory);

    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

    // Writes the archive under the first free name for the moment (creating the folder), through a
    // temporary file renamed into place and flushed; returns its path. The first save removes the
    // temporaries interrupted saves left. Throws std::system_error or std::filesystem::filesystem_error.
    std::filesystem::path save(std::string_view archive, std::chrono::system_clock::time_point moment);

private:
    std::filesystem::path directory_;
    std::mutex save_mutex_; // two saves never pick the same free name
    bool cleaned_ = false;
};

} // namespace gemsight::diagnostics
