// gemsight-tool sim-claim: the delivery claimer through the production stack against the simulated
// game's delivery-job list in virtual time; prints the refreshes, the outcome, the job the game saw
// claimed (from its own list, not from what Gemsight read) and the log as JSON.
#include "gemsight_tool/command.hpp"
#include "gemsight_tool/sim_claim_run.hpp"
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace gemsight::tool {
namespace {

int run(const std::vector<std::string>& args) {
    try {
        const auto options =
            parse_options(args, {"--resolution", "--seed", "--latency", "--ticket-after", "--skin"});
        for (const char* required : {"--resolution", "--seed"}) {
            if (!options.contains(required)) {
                throw std::invalid_argument(std::string("missing ") + required);
            }
        }
        SimSessionOptions session_options;
        session_options.resolution = parse_resolution(options.at("--resolution"));
        session_options.seed = static_cast<std::uint64_t>(parse_integer("--seed", options.at("--seed"), 0));
        session_options.count = 0;
        session_options.screen = sim::Screen::delivery;
        if (options.contains("--latency")) {
            session_options.latency = sim::parse_latency(options.at("--latency"));
        }
        if (options.contains("--skin")) {
            session_options.skin = options.at("--skin");
        }
        if (options.contains("--ticket-after")) {
            session_options.ticket_after =
                static_cast<int>(parse_integer("--ticket-after", options.at("--ticket-after"), 0));
        }

        logging::remove_default_sink();
        const SimWorld& world = SimWorld::get(data_dir());
        TemporarySettingsFile settings_file;
        SimSession session(world, session_options, settings_file.path());
        const nlohmann::ordered_json out = run_sim_claim(session);
        std::cout << out.dump(2) << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "sim-claim: " << e.what() << '\n';
        return 2;
    }
}

const Registration registration(
    "sim-claim",
    {"sim-claim --resolution WxH --seed S [--latency MIN-MAX] [--ticket-after N] [--skin SKIN.json]",
     "runs the delivery claimer against the simulated game's job list in "
     "virtual time and prints the result as JSON",
     run});

} // namespace
} // namespace gemsight::tool
