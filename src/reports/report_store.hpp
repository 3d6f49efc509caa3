// The reports folder: saves a report as name.json and name.csv, lists the saved ones and reads one
// back, accepting only report names so no request can reach another file.
#pragma once

#include "reports/scan_report.hpp"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::reports {

// "scan_YYYYmmdd_HHMMSS", or with "_N" added when two runs started within one second.
[[nodiscard]] bool is_report_name(std::string_view name);
// "scan_YYYYmmdd_HHMMSS" for a moment, in local time.
[[nodiscard]] std::string report_name_for(std::chrono::system_clock::time_point moment);

struct ReportListEntry {
    std::string name;
    std::string task_type;
    bool dry_run = false;
    std::string source_report;
    std::string started_at;
    std::string end_reason;
    ReportSummary summary;
};

class ReportStore {
public:
    // Removes the temporary files that saves interrupted by a crash left in the folder. `names` fill
    // the CSV files' name columns.
    explicit ReportStore(std::filesystem::path directory, ReportNames names = {});

    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

    // Writes both files (creating the folder) under the report's name, or the first free "_N"
    // variant of it, each atomically and flushed to disk; returns the name used. Throws
    // std::filesystem::filesystem_error or std::system_error when the files cannot be written.
    std::string save(ScanReport report);
    // Newest first; files that are not readable reports are left out.
    [[nodiscard]] std::vector<ReportListEntry> list() const;
    // Absent for a name that is not a report name or has no readable report.
    [[nodiscard]] std::optional<ScanReport> load(std::string_view name) const;
    // The CSV file of a saved report; absent as for `load`.
    [[nodiscard]] std::optional<std::filesystem::path> csv_path(std::string_view name) const;
    // Deletes a saved report, both files or neither: the JSON file leaves the list first (it is moved
    // aside, then the CSV file is), and only what was moved aside is removed. Returns the names of the
    // files deleted; absent when `name` is not a report name or has no JSON file. Throws
    // std::filesystem::filesystem_error when the files cannot be moved aside (the report then stays).
    std::optional<std::vector<std::string>> remove(std::string_view name);

private:
    std::filesystem::path directory_;
    ReportNames names_;
    std::mutex files_mutex_; // two saves never pick the same free name; a delete never meets a save
};

} // namespace gemsight::reports
