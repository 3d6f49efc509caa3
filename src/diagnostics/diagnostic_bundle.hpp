// The files of a diagnostic bundle, gathered into memory: what a bug report needs (build, system,
// settings, the last preflight, the log's tail, the latest scan report, the game window's capture with
// the layout drawn over it, the selected essence's recognition) and a README.txt that lists them and
// says why anything is missing.
#pragma once

#include "diagnostics/log_tail.hpp"
#include "preflight/preflight_report.hpp"
#include "scanner/scanner_context.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <vector>

namespace gemsight::diagnostics {

// One file of the bundle: its path inside the archive ('/' between folders) and its bytes.
struct BundleFile {
    std::string name;
    std::string data;
};

// Something the bundle holds, or why it has none.
template <typename T> struct Gathered {
    std::optional<T> value;
    std::string missing; // why there is no value; empty when there is one
};

template <typename T> [[nodiscard]] Gathered<T> missing_because(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

struct NamedLog {
    std::string name; // the log file's name
    LogTail tail;
};

struct NamedReport {
    std::string name; // the report's name, "scan_YYYYmmdd_HHMMSS[_N]"
    nlohmann::ordered_json report;
};

struct DiagnosticSources {
    std::string created_at;                    // local time, "YYYY-mm-dd HH:MM:SS"
    nlohmann::ordered_json build;              // build_facts()
    nlohmann::ordered_json system;             // operating system, window manager, screens, the game window
    Gathered<nlohmann::ordered_json> settings; // the user settings record
    Gathered<nlohmann::ordered_json> process_settings; // the process settings (GEMSIGHT_*)
    Gathered<preflight::PreflightReport> preflight;
    std::string preflight_origin; // how that preflight came about, for the README
    Gathered<NamedLog> log;
    Gathered<NamedReport> latest_report;
    // The game window's client area in physical pixels, its private regions already blacked out.
    Gathered<cv::Mat> capture;
    // The recognizers the selected essence is read with; without them the capture is not read.
    std::optional<scanner::ScannerContext> recognition;
    // The files of the active template profile (paths inside its folder).
    Gathered<std::vector<BundleFile>> template_profile;
};

class DiagnosticBundle {
public:
    explicit DiagnosticBundle(DiagnosticSources sources);

    // README.txt first, then the files in the order the README lists them. A part that fails to
    // render (an unusable capture size) is left out and the README says why; never throws for it.
    [[nodiscard]] std::vector<BundleFile> files() const;

private:
    DiagnosticSources sources_;
};

} // namespace gemsight::diagnostics
