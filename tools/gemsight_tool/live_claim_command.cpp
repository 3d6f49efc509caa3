// gemsight-tool claim: the production delivery claimer against the real "Norvane" window in real
// time; prints whether a wanted job showed and the run's log as JSON. SIGINT stops it.
#include "gemsight_tool/command.hpp"
#include "gemsight_tool/live_game_window.hpp"
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"
#include "gemsight_tool/stop_on_signal.hpp"

#include "wiring/profile_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace gemsight::tool {
namespace {

int run(const std::vector<std::string>& args) {
    core::StopEvent stop_event;
    const StopOnSignal stop_on_signal(stop_event);
    try {
        const auto options = parse_options(args, {"--profile-dir"});
        if (options.contains("--profile-dir")) {
            wiring::use_template_profile_dir(options.at("--profile-dir"));
        }
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool claim: " << e.what() << '\n';
        return 2;
    }
    logging::remove_default_sink();
    LiveGameWindow game;
    game.require_window();
    auto audio = std::make_shared<services::NullAudioService>();
    auto engine = wiring::build_delivery_claimer_engine(
        game.manager(), wiring::resolution_profile_for_window(*game.manager()),
        wiring::get_delivery_scene_recognizer_dep(), wiring::get_delivery_job_reward_recognizer_dep(), audio);
    ScopedLogCapture capture;
    const auto started = std::chrono::steady_clock::now();
    engine->execute(stop_event);
    const double real_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    nlohmann::ordered_json out;
    out["found"] = audio->enable_count() > 0;
    out["real_seconds"] = real_seconds;
    out["log"] = capture.log().texts();
    std::cout << out.dump(2) << '\n';
    return 0;
}

const Registration
    registration("claim", {"claim [--profile-dir DIR]",
                           "runs the delivery claimer against the running game window \"Norvane\" in real "
                           "time and prints the result as JSON (exit 1 when the window is missing)",
                           run});

} // namespace
} // namespace gemsight::tool
