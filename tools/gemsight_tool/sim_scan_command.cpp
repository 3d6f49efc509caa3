// gemsight-tool sim-scan: a full essence scan through the production stack against the simulated
// game in virtual time; prints the final inventory, the counts and the run's log as JSON.
#include "gemsight_tool/command.hpp"
#include "gemsight_tool/settings_file.hpp"
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace gemsight::tool {
namespace {

int run(const std::vector<std::string>& args) {
    try {
        const auto options =
            parse_options(args, {"--resolution", "--seed", "--count", "--config", "--page-flip", "--latency",
                                 "--fast-scan", "--unknown-stat", "--toast", "--drop-clicks", "--late-panel",
                                 "--torn-frames", "--initial-select", "--skin", "--profile-dir"});
        for (const char* required : {"--resolution", "--seed", "--count"}) {
            if (!options.contains(required)) {
                throw std::invalid_argument(std::string("missing ") + required);
            }
        }
        SimSessionOptions session_options;
        session_options.resolution = parse_resolution(options.at("--resolution"));
        session_options.seed = static_cast<std::uint64_t>(parse_integer("--seed", options.at("--seed"), 0));
        session_options.count = static_cast<int>(parse_integer("--count", options.at("--count"), 0));
        session_options.unknown_stat = parse_probability(options, "--unknown-stat");
        session_options.faults.seed = session_options.seed;
        session_options.faults.toast = parse_probability(options, "--toast");
        session_options.faults.drop_clicks = parse_probability(options, "--drop-clicks");
        session_options.faults.late_panel = parse_probability(options, "--late-panel");
        session_options.faults.torn_frames = parse_probability(options, "--torn-frames");
        if (options.contains("--skin")) {
            session_options.skin = options.at("--skin");
        }
        if (options.contains("--initial-select")) {
            session_options.initial_select = parse_initial_select(options.at("--initial-select"));
        }
        settings::UserSetting user_setting = options.contains("--config")
                                                 ? read_settings_file(options.at("--config"))
                                                 : settings::UserSetting{};
        if (options.contains("--page-flip")) {
            apply_page_flip_option(options.at("--page-flip"), user_setting);
        }
        if (options.contains("--fast-scan")) {
            user_setting.fast_scan = parse_switch("--fast-scan", options.at("--fast-scan"));
        }
        session_options.user_setting = user_setting;
        if (options.contains("--latency")) {
            session_options.latency = sim::parse_latency(options.at("--latency"));
        }

        logging::remove_default_sink();
        const SimWorld& world = SimWorld::get(
            data_dir(), options.contains("--profile-dir")
                            ? recognition::tasks::template_override_for(options.at("--profile-dir"))
                            : recognition::tasks::TemplateOverride{});
        TemporarySettingsFile settings_file;
        SimSession session(world, session_options, settings_file.path());
        ScopedLogCapture capture;
        const auto started = std::chrono::steady_clock::now();
        core::StopEvent stop_event;
        auto engine = session.scanner_engine();
        engine->execute(stop_event);
        const double real_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        nlohmann::ordered_json out;
        out["inventory"] = nlohmann::ordered_json::array();
        for (const auto& essence : session.inventory()) {
            out["inventory"].push_back(sim::essence_to_json(essence));
        }
        out["counts"] = nlohmann::ordered_json::object();
        for (const auto& [weapon, count] : engine->get_weapon_essence_counts()) {
            out["counts"][weapon] = count;
        }
        out["total"] = engine->get_total_essence_count();
        const scanner::AdaptiveWaitStatistics waits = engine->adaptive_wait_statistics();
        out["adaptive_waits"] = {{"waits", waits.waits},
                                 {"capped", waits.capped},
                                 {"captures", waits.captures},
                                 {"waited_seconds", waits.waited_seconds}};
        out["skipped"] = engine->get_skipped_essence_count();
        out["virtual_seconds"] = session.virtual_seconds();
        out["real_seconds"] = real_seconds;
        out["log"] = capture.log().texts();
        std::cout << out.dump(2) << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "sim-scan: " << e.what() << '\n';
        return 2;
    }
}

const Registration
    registration("sim-scan",
                 {"sim-scan --resolution WxH --seed S --count N [--config CONFIG.json] "
                  "[--page-flip on|off] [--latency MIN-MAX] [--fast-scan on|off] [--unknown-stat P] "
                  "[--toast P] [--drop-clicks P] [--late-panel P] [--torn-frames P] "
                  "[--initial-select N|none] [--skin SKIN.json] [--profile-dir DIR]",
                  "scans the simulated game's whole inventory in virtual time and prints the result "
                  "as JSON",
                  run});

} // namespace
} // namespace gemsight::tool
