// Report files: both forms written through a flushed temporary file and renamed, so neither a reader
// nor a crash ever leaves half a report; names checked against the one pattern before any path is
// built from them.
#include "reports/report_store.hpp"

#include "core/local_time.hpp"
#include "logging/logger.hpp"
#include "settings/atomic_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace gemsight::reports {
namespace fs = std::filesystem;

namespace {

// Written whole or not at all, and on disk before the name appears: temporary file, fsync, rename,
// fsync of the folder.
void write_file(const fs::path& path, const std::string& content) {
    settings::atomic_write_file(path, content);
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A report's file moved aside to be deleted: out of the list at once, removed at the next start if
// the deletion is cut short.
constexpr const char* DELETING_SUFFIX = ".deleting";

} // namespace

bool is_report_name(std::string_view name) {
    static const std::regex pattern(R"(scan_\d{8}_\d{6}(_[1-9]\d{0,5})?)");
    return name.size() <= 40 && std::regex_match(name.begin(), name.end(), pattern);
}

std::string report_name_for(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    const std::tm local = core::local_time(seconds);
    return fmt::format("scan_{:04}{:02}{:02}_{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

ReportStore::ReportStore(fs::path directory, ReportNames names)
    : directory_(std::move(directory)), names_(std::move(names)) {
    // What a crash in the middle of a save or a delete left: temporaries of this writer, the ".part"
    // files of the earlier one and files moved aside for deletion. No save of this store has begun yet.
    if (const std::size_t removed =
            settings::remove_stale_temporaries(directory_, {".part", std::string_view(DELETING_SUFFIX)});
        removed > 0) {
        logging::logger().info("已清理 {} 个未写完的报告临时文件。", removed);
    }
}

std::string ReportStore::save(ScanReport report) {
    if (!is_report_name(report.name)) {
        throw std::invalid_argument(fmt::format("not a report name: '{}'", report.name));
    }
    const std::lock_guard lock(files_mutex_);
    fs::create_directories(directory_);
    const std::string base = report.name;
    for (int suffix = 2; fs::exists(directory_ / (report.name + ".json")); ++suffix) {
        report.name = fmt::format("{}_{}", base, suffix);
    }
    // The CSV first: the JSON file is what makes a report exist for the list.
    write_file(directory_ / (report.name + ".csv"), to_csv(report, names_));
    write_file(directory_ / (report.name + ".json"),
               to_json(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    return report.name;
}

std::optional<ScanReport> ReportStore::load(std::string_view name) const {
    if (!is_report_name(name)) {
        return std::nullopt;
    }
    const auto text = read_file(directory_ / (std::string(name) + ".json"));
    if (!text) {
        return std::nullopt;
    }
    try {
        ScanReport report = scan_report_from_json(nlohmann::json::parse(*text));
        report.name = std::string(name); // the file's name is the report's
        return report;
    } catch (const std::exception& e) {
        logging::logger().warning("无法读取扫描报告 {}: {}", name, e.what());
        return std::nullopt;
    }
}

std::optional<fs::path> ReportStore::csv_path(std::string_view name) const {
    if (!is_report_name(name)) {
        return std::nullopt;
    }
    fs::path path = directory_ / (std::string(name) + ".csv");
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::vector<std::string>> ReportStore::remove(std::string_view name) {
    if (!is_report_name(name)) {
        return std::nullopt;
    }
    const std::lock_guard lock(files_mutex_);
    const std::string base(name);
    const fs::path json = directory_ / (base + ".json");
    const fs::path csv = directory_ / (base + ".csv");
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(json, error))) {
        return std::nullopt;
    }
    const auto aside = [](const fs::path& path) {
        fs::path moved = path;
        moved += DELETING_SUFFIX;
        return moved;
    };
    // Moving the JSON file aside is the one step that makes the report gone; the CSV follows, and
    // when it cannot, the JSON file goes back so the report stays whole.
    fs::rename(json, aside(json));
    std::vector<std::string> deleted{base + ".json"};
    if (fs::is_regular_file(fs::symlink_status(csv, error))) {
        try {
            fs::rename(csv, aside(csv));
        } catch (...) {
            std::error_code ignored;
            fs::rename(aside(json), json, ignored);
            throw;
        }
        deleted.push_back(base + ".csv");
    }
    for (const std::string& file : deleted) {
        if (!fs::remove(aside(directory_ / file), error) && error) {
            logging::logger().warning("无法删除报告文件 {}: {}（下次启动时会再次清理）", file,
                                      error.message());
        }
    }
    return deleted;
}

std::vector<ReportListEntry> ReportStore::list() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory_, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() == ".json" && is_report_name(path.stem().string())) {
            names.push_back(path.stem().string());
        }
    }
    // Names carry their start time, so newest first is descending name order, with the "_N"
    // variants after their base.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string_view stamp_a = std::string_view(a).substr(0, 20);
        const std::string_view stamp_b = std::string_view(b).substr(0, 20);
        if (stamp_a != stamp_b) {
            return stamp_a > stamp_b;
        }
        return a.size() != b.size() ? a.size() > b.size() : a > b;
    });
    std::vector<ReportListEntry> entries;
    for (const std::string& name : names) {
        const auto report = load(name);
        if (!report) {
            continue;
        }
        entries.push_back({.name = report->name,
                           .task_type = report->task_type,
                           .dry_run = report->dry_run,
                           .source_report = report->source_report,
                           .started_at = report->started_at,
                           .end_reason = report->end_reason,
                           .summary = summarize(*report)});
    }
    return entries;
}

} // namespace gemsight::reports
