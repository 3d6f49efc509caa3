// The options of `norvane-sim window`, the same on every window system.
#include "sim/app/window_options.hpp"

#include "sim/app/command_arguments.hpp"
#include "sim/app/render_command.hpp"
#include "sim/model/sim_game_data.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace gemsight::sim {

namespace {

// Takes "--resize-after N WxH", the one option with two values, out of `args`.
std::optional<WindowResize> take_resize_after(std::vector<std::string>& args) {
    const auto found = std::find(args.begin(), args.end(), "--resize-after");
    if (found == args.end()) {
        return std::nullopt;
    }
    if (args.end() - found < 3) {
        throw std::invalid_argument("--resize-after needs a click count and a size, as N WxH");
    }
    WindowResize resize;
    resize.clicks = parse_number<int>("--resize-after", *(found + 1));
    if (resize.clicks < 1) {
        throw std::invalid_argument("--resize-after expects a click count of at least 1, got '" +
                                    *(found + 1) + "'");
    }
    resize.size = parse_resolution(*(found + 2));
    args.erase(found, found + 3);
    if (std::find(args.begin(), args.end(), "--resize-after") != args.end()) {
        throw std::invalid_argument("--resize-after given twice");
    }
    return resize;
}

} // namespace

WindowOptions parse_window_options(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const std::optional<WindowResize> resize_after = take_resize_after(args);
    std::vector<std::string> known{"--resolution", "--seed",       "--count",   "--state-file",
                                   "--screen",     "--data",       "--latency", "--initial-select",
                                   "--skin",       "--scroll-rows"};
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
    out.resize_after = resize_after;
    if (options.contains("--initial-select")) {
        const std::string& text = options.at("--initial-select");
        const int index = text == "none" ? -1 : parse_number<int>("--initial-select", text);
        if (index < -1 || index >= out.inventory.count) {
            throw std::invalid_argument("--initial-select " + text + " is outside the inventory of " +
                                        std::to_string(out.inventory.count) +
                                        " essences (0 to count - 1, or none)");
        }
        out.initial_select = index;
    }
    if (options.contains("--scroll-rows")) {
        out.scroll_rows = parse_number<int>("--scroll-rows", options.at("--scroll-rows"));
        if (out.scroll_rows < 0) {
            throw std::invalid_argument("--scroll-rows must not be negative");
        }
    }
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
    if (options.contains("--skin")) {
        out.skin = load_skin(options.at("--skin"));
    }
    out.data_dir =
        options.contains("--data") ? std::filesystem::path(options.at("--data")) : default_data_dir();
    return out;
}

NorvaneGame make_window_game(const WindowOptions& options) {
    auto data = std::make_shared<const SimGameData>(SimGameData::load(options.data_dir));
    NorvaneGame game = NorvaneGame::generate(data, options.inventory);
    game.set_screen(options.screen);
    game.set_scroll_rows(options.scroll_rows);
    if (options.initial_select) {
        game.select(*options.initial_select >= 0 ? std::optional<int>(*options.initial_select)
                                                 : std::nullopt);
    }
    return game;
}

std::shared_ptr<ScreenRenderer> make_window_renderer(const WindowOptions& options) {
    return options.skin ? std::make_shared<ScreenRenderer>(*options.skin) : nullptr;
}

void start_latency(GameHost& host, const WindowOptions& options) {
    if (options.latency) {
        host.set_latency(*options.latency, [] { return std::chrono::steady_clock::now(); });
    }
}

} // namespace gemsight::sim
