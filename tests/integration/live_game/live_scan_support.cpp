// The settings file, the tool run, the log look-ups and the tally of wrong and missed essences.
#include "live_scan_support.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace gemsight::testing {

std::filesystem::path write_settings(const ScratchDir& dir, const settings::UserSetting& setting) {
    const auto path = dir.path() / "config.json";
    std::ofstream(path) << setting.to_json().dump(2);
    return path;
}

settings::UserSetting lock_and_deprecate_setting(bool fast_scan) {
    settings::UserSetting setting;
    setting.treasure_action = settings::Action::LOCK;
    setting.trash_action = settings::Action::DEPRECATE_IF_NOT_LOCKED;
    setting.fast_scan = fast_scan;
    return setting;
}

ToolRun run_tool(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    std::vector<std::string> argv{gemsight_tool_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess tool(argv);
    ToolRun run;
    run.exit_code = tool.wait_exit(timeout);
    run.errors = tool.error_output();
    run.output = nlohmann::json::parse(tool.all_output(), nullptr, false);
    return run;
}

bool has_line(const nlohmann::json& output, const std::string& text) {
    const auto& log = output["log"];
    return std::find(log.begin(), log.end(), text) != log.end();
}

std::size_t cells_visited(const nlohmann::json& output) {
    const auto& log = output["log"];
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const nlohmann::json& line) {
        return line.get<std::string>().rfind("正在扫描第 ", 0) == 0;
    }));
}

std::size_t cells_skipped(const nlohmann::json& output) {
    const auto& log = output["log"];
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const nlohmann::json& line) {
        return line.get<std::string>().find("跳过这个基质") != std::string::npos;
    }));
}

namespace {

std::string marks(const nlohmann::json& essence) {
    return fmt::format("{}{}", essence["locked"].get<bool>() ? "locked" : "unlocked",
                       essence["deprecated"].get<bool>() ? "+deprecated" : "");
}

} // namespace

ClickTally tally_clicks(const nlohmann::json& initial, const nlohmann::json& expected,
                        const nlohmann::json& final_state) {
    ClickTally tally;
    for (std::size_t i = 0; i < initial.size(); ++i) {
        if (i >= final_state.size() || final_state[i] == expected[i]) {
            continue;
        }
        const bool untouched = final_state[i] == initial[i];
        ++(untouched ? tally.missed : tally.wrong);
        tally.details += fmt::format("essence {}: {} (started {}, should be {}, is {})\n", i,
                                     untouched ? "missed" : "WRONG", marks(initial[i]), marks(expected[i]),
                                     marks(final_state[i]));
    }
    return tally;
}

} // namespace gemsight::testing
