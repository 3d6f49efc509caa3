// gemsight-tool scan: the production essence scanner against the real "Norvane" window in real
// time; prints the counts, the total and the run's log as JSON. SIGINT stops it after the cell in hand.
#include "gemsight_tool/command.hpp"
#include "gemsight_tool/live_game_window.hpp"
#include "gemsight_tool/settings_file.hpp"
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"
#include "gemsight_tool/stop_on_signal.hpp"

#include "wiring/profile_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace gemsight::tool {
namespace {

constexpr int EXIT_BAD_INPUT = 2;

int run(const std::vector<std::string>& args) {
    core::StopEvent stop_event;
    const StopOnSignal stop_on_signal(stop_event);
    settings::UserSetting user_setting;
    try {
        const auto options = parse_options(args, {"--config", "--page-flip", "--profile-dir"});
        if (options.contains("--config")) {
            user_setting = read_settings_file(options.at("--config"));
        }
        if (options.contains("--page-flip")) {
            apply_page_flip_option(options.at("--page-flip"), user_setting);
        }
        if (options.contains("--profile-dir")) {
            wiring::use_template_profile_dir(options.at("--profile-dir"));
        }
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool scan: " << e.what() << '\n';
        return EXIT_BAD_INPUT;
    }

    logging::remove_default_sink();
    LiveGameWindow game;
    game.require_window();
    TemporarySettingsFile settings_file;
    auto settings_manager = std::make_shared<settings::UserSettingManager>(settings_file.path());
    settings_manager->update_from_user_setting(user_setting);
    auto engine =
        wiring::build_scanner_engine(wiring::get_scanner_context_dep(), game.manager(), settings_manager,
                                     wiring::resolution_profile_for_window(*game.manager()));
    ScopedLogCapture capture;
    const auto started = std::chrono::steady_clock::now();
    engine->execute(stop_event);
    const double real_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    nlohmann::ordered_json out;
    out["counts"] = nlohmann::ordered_json::object();
    for (const auto& [weapon, count] : engine->get_weapon_essence_counts()) {
        out["counts"][weapon] = count;
    }
    out["total"] = engine->get_total_essence_count();
    out["real_seconds"] = real_seconds;
    out["log"] = capture.log().texts();
    std::cout << out.dump(2) << '\n';
    return 0;
}

const Registration
    registration("scan", {"scan [--config CONFIG.json] [--page-flip on|off] [--profile-dir DIR]",
                          "scans the inventory of the running game window \"Norvane\" in real time and "
                          "prints the result as JSON (exit 1 when the window is missing)",
                          run});

} // namespace
} // namespace gemsight::tool
