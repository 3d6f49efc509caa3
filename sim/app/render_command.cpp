// Argument parsing and file output of `norvane-sim render`.
#include "sim/app/render_command.hpp"

#include "sim/app/command_arguments.hpp"
#include "sim/render/offline_renderer.hpp"
#include "sim/render/skin.hpp"

#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace gemsight::sim {

std::filesystem::path default_data_dir() {
    const std::filesystem::path here = std::filesystem::path("resources") / "data" / "v2";
    if (std::filesystem::exists(here)) {
        return here;
    }
    return std::filesystem::path(built_source_dir()) / "resources" / "data" / "v2";
}

int run_render_command(const std::vector<std::string>& args, std::ostream& out) {
    std::vector<std::string> known{"--resolution", "--seed",  "--count", "--select",     "--scroll-rows",
                                   "--screen",     "--noise", "--jpeg",  "--brightness", "--data",
                                   "--out",        "--truth", "--skin"};
    known.insert(known.end(), fault_option_names.begin(), fault_option_names.end());
    const auto options = parse_options(args, known, {{"-o", "--out"}});
    for (const char* required : {"--resolution", "--out"}) {
        if (!options.contains(required)) {
            throw std::invalid_argument(std::string(required) + " is required");
        }
    }
    const auto get = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = options.find(name);
        return found == options.end() ? std::nullopt : std::optional(found->second);
    };

    const core::Size resolution = parse_resolution(*get("--resolution"));
    InventoryOptions inventory;
    inventory.seed = parse_number<std::uint64_t>("--seed", get("--seed").value_or("1"));
    inventory.count = parse_number<int>("--count", get("--count").value_or("60"));
    if (inventory.count < 0) {
        throw std::invalid_argument("--count must not be negative");
    }
    // A single frame takes no clicks: --drop-clicks, --late-panel and --torn-frames are checked but
    // change nothing.
    FaultInjector faults(parse_fault_options(options, inventory));
    const std::filesystem::path data_dir =
        get("--data") ? std::filesystem::path(*get("--data")) : default_data_dir();
    auto data = std::make_shared<const SimGameData>(SimGameData::load(data_dir));
    NorvaneGame game = NorvaneGame::generate(data, inventory);
    if (const auto select = get("--select")) {
        game.select(parse_number<int>("--select", *select));
    }
    if (const auto rows = get("--scroll-rows")) {
        game.set_scroll_rows(parse_number<int>("--scroll-rows", *rows));
    }
    if (const auto screen = get("--screen")) {
        game.set_screen(parse_screen(*screen));
    }
    Degradation degradation;
    degradation.seed = inventory.seed;
    if (const auto noise = get("--noise")) {
        degradation.noise_sigma = parse_real("--noise", *noise);
    }
    if (const auto jpeg = get("--jpeg")) {
        degradation.jpeg_quality = parse_number<int>("--jpeg", *jpeg);
    }
    if (const auto brightness = get("--brightness")) {
        degradation.brightness = parse_number<int>("--brightness", *brightness);
    }

    // A skin is read before anything is drawn, so that a bad one is reported without output.
    std::unique_ptr<ScreenRenderer> skinned;
    if (const auto skin = get("--skin")) {
        skinned = std::make_unique<ScreenRenderer>(load_skin(*skin));
    }
    const OfflineFrame frame =
        skinned ? render_offline(*skinned, game, resolution, degradation, faults.single_frame())
                : render_offline(game, resolution, degradation, faults.single_frame());
    const std::filesystem::path image_path = *get("--out");
    if (!cv::imwrite(image_path.string(), frame.image)) {
        throw std::runtime_error("cannot write image " + image_path.string());
    }
    if (const auto truth_path = get("--truth")) {
        std::ofstream truth(*truth_path, std::ios::binary | std::ios::trunc);
        truth << frame.truth.dump(2) << "\n";
        if (!truth) {
            throw std::runtime_error("cannot write truth " + *truth_path);
        }
    }
    out << "rendered " << resolution.width << "x" << resolution.height << " " << to_string(game.screen())
        << " -> " << image_path.string() << "\n";
    return 0;
}

} // namespace gemsight::sim
