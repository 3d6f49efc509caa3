// The options of `norvane-sim window`, the same on every window system.
#include "sim/app/window_options.hpp"

#include "sim/app/command_arguments.hpp"
#include "sim/app/render_command.hpp"
#include "sim/model/sim_game_data.hpp"

#include <chrono>
#include <memory>
#include <stdexcept>

namespace gemsight::sim {

WindowOptions parse_window_options(const std::vector<std::string>& args) {
    std::vector<std::string> known{"--resolution", "--seed", "--count",  "--state-file",
                                   "--screen",     "--data", "--latency"};
    known.insert(known.end(), fault_option_names.begin(), fault_option_names.end());
    const auto options = parse_options(args, known);
    for (const char* required : {"--resolution", "--seed", "--count"}) {
        if (!options.contains(required)) {
            throw std::invalid_argument(std::string(required) + " is required");
        }
    }
    WindowOptions out;
    out.resolution = parse_resolution(options.at("--resolution"));
    out.inventory.seed = parse_number<std::uint64_t>("--seed", options.at("--seed"));
    out.inventory.count = parse_number<int>("--count", options.at("--count"));
    if (out.inventory.count < 0) {
        throw std::invalid_argument("--count must not be negative");
    }
    out.faults = parse_fault_options(options, out.inventory);
    if (options.contains("--latency")) {
        out.latency = parse_latency(options.at("--latency"));
        out.latency->seed = out.inventory.seed;
    }
    if (options.contains("--screen")) {
        out.screen = parse_screen(options.at("--screen"));
        if (out.screen == Screen::other) {
            throw std::invalid_argument("--screen expects essence or delivery, got 'other'");
        }
    }
    if (options.contains("--state-file")) {
        out.state_file = options.at("--state-file");
    }
    out.data_dir =
        options.contains("--data") ? std::filesystem::path(options.at("--data")) : default_data_dir();
    return out;
}

NorvaneGame make_window_game(const WindowOptions& options) {
    auto data = std::make_shared<const SimGameData>(SimGameData::load(options.data_dir));
    NorvaneGame game = NorvaneGame::generate(data, options.inventory);
    game.set_screen(options.screen);
    return game;
}

void start_latency(GameHost& host, const WindowOptions& options) {
    if (options.latency) {
        host.set_latency(*options.latency, [] { return std::chrono::steady_clock::now(); });
    }
}

} // namespace gemsight::sim
