// What the tests of gemsight-tool's live scan share: the settings file, a whole run of the tool, the
// lines of its log, and every essence's final state held against the right one.
#pragma once

#include "live_game_fixture.hpp"

#include "settings/user_setting.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace gemsight::testing {

// The settings a scan runs with, as a file the tool reads.
std::filesystem::path write_settings(const ScratchDir& dir, const settings::UserSetting& setting);

// The settings the wrong-click reports were made with: treasures locked, trash deprecated unless locked.
settings::UserSetting lock_and_deprecate_setting(bool fast_scan);

struct ToolRun {
    std::optional<int> exit_code;
    nlohmann::json output; // discarded when standard output was no JSON
    std::string errors;
};

ToolRun run_tool(const std::vector<std::string>& args, std::chrono::milliseconds timeout = 120s);

bool has_line(const nlohmann::json& output, const std::string& text);
// The cells the scan visited ("正在扫描第 …" lines), and those it skipped unjudged.
std::size_t cells_visited(const nlohmann::json& output);
std::size_t cells_skipped(const nlohmann::json& output);

// Each essence that did not end as expected: changed where it should not have (a wrong click), or
// left as it started where it should have changed (missed).
struct ClickTally {
    int wrong = 0;
    int missed = 0;
    std::string details; // one line per essence that is off

    [[nodiscard]] bool exact() const { return wrong == 0 && missed == 0; }
};

// `initial`, `expected` and `final_state` are inventories as the state file writes them.
ClickTally tally_clicks(const nlohmann::json& initial, const nlohmann::json& expected,
                        const nlohmann::json& final_state);

} // namespace gemsight::testing
