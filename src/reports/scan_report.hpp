// A scan report: what one essence scan, preview or undo met at every cell it visited, what it decided
// and clicked, and how the run ended; with its JSON and spreadsheet (CSV) forms.
#pragma once

#include "core/event_sink.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::reports {

struct ScanReport {
    std::string name;          // "scan_YYYYmmdd_HHMMSS", the file name without extension
    std::string task_type;     // "essence" or "undo"
    bool dry_run = false;      // a preview: nothing was clicked
    std::string source_report; // an undo: the report it reverted
    std::string started_at;    // local time, "YYYY-mm-dd HH:MM:SS"
    std::string finished_at;   // empty while the run goes on
    std::string end_reason;    // "completed", "stopped", "window_lost" or "error"; empty while running
    int total = 0;             // essences judged treasure or trash
    std::map<std::string, int> counts;
    std::vector<core::EssenceEvent> records; // in the order visited
    // How fast the game answered the run's clicks; absent in reports written before it was recorded.
    std::optional<core::GamePaceFigures> pace;
};

// Per-verdict numbers of a report, for lists and headers.
struct ReportSummary {
    int visited = 0;
    int treasure = 0;
    int trash = 0;
    int skipped = 0;
    int restored = 0;
    int clicks = 0;  // buttons clicked
    int changed = 0; // essences that got at least one click
};

[[nodiscard]] ReportSummary summarize(const ScanReport& report);

// Key order is the file format's: meta, summary, the records, then the game's pace.
[[nodiscard]] nlohmann::ordered_json to_json(const ScanReport& report);
[[nodiscard]] nlohmann::ordered_json to_json(const core::EssenceEvent& record);
[[nodiscard]] nlohmann::ordered_json to_json(const ReportSummary& summary);
[[nodiscard]] nlohmann::ordered_json to_json(const core::GamePaceFigures& pace);
// Reads what `to_json` wrote; throws nlohmann::json::exception or std::invalid_argument on anything else.
[[nodiscard]] ScanReport scan_report_from_json(const nlohmann::json& json);

// The names a reader of the CSV file sees beside the IDs, from the game's static data. A stat a lookup
// does not know (or a lookup that is not set) leaves its name cell empty; an unknown weapon is listed
// by its ID among the names.
struct ReportNames {
    std::function<std::optional<std::string>(std::string_view stat_id)> stat;
    std::function<std::optional<std::string>(std::string_view weapon_id)> weapon;
};

// One header line and one line per record, comma separated, RFC 4180 quoting, "\r\n" line ends,
// starting with the UTF-8 byte order mark so spreadsheet programs read the Chinese text right. Each ID
// column (the three stats, the matched weapons) is followed by a column of the names.
[[nodiscard]] std::string to_csv(const ScanReport& report, const ReportNames& names = {});

} // namespace gemsight::reports
