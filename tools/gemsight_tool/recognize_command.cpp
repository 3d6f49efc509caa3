// gemsight-tool recognize: reads the essence panel off a saved capture and prints the verdict as JSON.
#include "gemsight_tool/command.hpp"

#include "gemsight_tool/capture_size_check.hpp"
#include "gemsight_tool/live_game_window.hpp"

#include "core/errors.hpp"
#include "core/in_memory_image_source.hpp"
#include "imaging/image_utils.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/evaluation.hpp"
#include "scanner/recognition_pass.hpp"
#include "settings/user_setting.hpp"
#include "window/scaling_image_source.hpp"
#include "window/window_actions_adapter.hpp"
#include "wiring/profile_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace gemsight::tool {
namespace {

constexpr int EXIT_JUDGED = 0;
constexpr int EXIT_WRONG_SCENE = 1;
constexpr int EXIT_BAD_INPUT = 2;

struct RecognizeArguments {
    std::filesystem::path image; // empty with --live
    bool live = false;
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> profile_dir;
};

RecognizeArguments parse_arguments(const std::vector<std::string>& args) {
    RecognizeArguments parsed;
    bool have_image = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument("--config needs a file");
            }
            parsed.config = args[++i];
        } else if (args[i] == "--profile-dir") {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument("--profile-dir needs a folder");
            }
            parsed.profile_dir = args[++i];
        } else if (args[i] == "--live" && !parsed.live) {
            parsed.live = true;
        } else if (!have_image && !args[i].starts_with("--")) {
            parsed.image = args[i];
            have_image = true;
        } else {
            throw std::invalid_argument("unexpected argument '" + args[i] + "'");
        }
    }
    if (have_image == parsed.live) {
        throw std::invalid_argument(parsed.live ? "--live reads the game window, not an image"
                                                : "an image or --live is required");
    }
    return parsed;
}

// The same rules as config.json at start-up, except that a bad file is an error here rather than
// being replaced: this command never writes the user's file.
settings::UserSetting read_settings(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::invalid_argument("cannot read settings file " + path.string());
    }
    const auto data = nlohmann::ordered_json::parse(in);
    if (!data.is_object()) {
        throw std::invalid_argument("settings file " + path.string() + " is not a JSON object");
    }
    if (data.contains("version") && data["version"] != settings::UserSetting::VERSION) {
        throw core::ConfigVersionMismatchError(
            settings::UserSetting::VERSION,
            data["version"].is_number_integer() ? data["version"].get<int>() : -1);
    }
    return settings::UserSetting::from_json(data);
}

nlohmann::ordered_json optional_json(const auto& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json essence_json(const scanner::EssenceData& data) {
    nlohmann::ordered_json stats = nlohmann::ordered_json::array();
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (std::size_t row = 0; row < data.stats.size(); ++row) {
        stats.push_back(optional_json(data.stats[row]));
        levels.push_back(optional_json(data.levels[row]));
    }
    return {{"stats", stats},
            {"levels", levels},
            {"rarity", core::to_string(data.rarity)},
            {"abandon_label", core::to_string(data.abandon_label)},
            {"lock_label", core::to_string(data.lock_label)}};
}

nlohmann::ordered_json evaluation_json(const scanner::EvaluationResult& result) {
    // std::set iterates in sorted order.
    nlohmann::ordered_json weapons = nlohmann::ordered_json::array();
    for (const auto& weapon_id : result.matched_weapons) {
        weapons.push_back(weapon_id);
    }
    return {{"quality", core::to_string(result.quality)},
            {"log_message", result.log_message},
            {"matched_weapons", weapons},
            {"matched_weapons_all_blocked", result.matched_weapons_all_blocked},
            {"is_high_level", result.is_high_level}};
}

// Brings a capture of the client area to the logical size, like every capture, and judges it.
int print_verdict(std::shared_ptr<core::ImageSource> physical, const settings::UserSetting& setting) {
    window::ScalingImageSource scaling(std::move(physical));
    const core::Size logical = scaling.logical_size();
    const auto profile = layout::build_resolution_profile(logical.width, logical.height);
    auto frame = core::InMemoryImageSource::cache_from(scaling);

    const scanner::ScannerContext ctx = wiring::get_scanner_context_dep();
    nlohmann::ordered_json out;
    out["scene_ok"] = scanner::check_scene(frame, ctx, *profile);
    if (!out["scene_ok"].get<bool>()) {
        std::cout << out.dump(2) << "\n";
        return EXIT_WRONG_SCENE;
    }
    const scanner::EssenceData data = scanner::recognize_essence(frame, ctx, *profile);
    const scanner::EvaluationResult result = scanner::evaluate_essence(data, setting, *ctx.static_game_data);
    nlohmann::ordered_json actions = nlohmann::ordered_json::array();
    for (const auto& action : scanner::decide_actions(data, result, setting)) {
        actions.push_back({{"type", core::to_string(action.type)}, {"log_message", action.log_message}});
    }
    out["essence"] = essence_json(data);
    out["evaluation"] = evaluation_json(result);
    out["actions"] = actions;
    std::cout << out.dump(2) << "\n";
    return EXIT_JUDGED;
}

int run_recognize(const std::vector<std::string>& args) {
    RecognizeArguments arguments;
    settings::UserSetting setting;
    cv::Mat capture;
    try {
        arguments = parse_arguments(args);
        if (arguments.config) {
            setting = read_settings(*arguments.config);
        }
        if (arguments.profile_dir) {
            wiring::use_template_profile_dir(*arguments.profile_dir);
        }
        if (!arguments.live) {
            capture = imaging::load_image(arguments.image);
            check_capture_size(capture);
        }
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool recognize: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    }
    if (!arguments.live) {
        return print_verdict(std::make_shared<core::InMemoryImageSource>(capture), setting);
    }
    // The running game: one capture of the window in front, the way the one-shot engine takes it.
    LiveGameWindow game;
    game.require_window();
    game.bring_to_front();
    return print_verdict(std::make_shared<window::WindowActionsAdapter>(game.manager()), setting);
}

const Registration registration(
    "recognize",
    {"recognize IMAGE|--live [--config CONFIG.json] [--profile-dir DIR]",
     "Recognise the selected essence in a saved game capture, or with --live in the running game window "
     "\"Norvane\", and print stats, verdict and clicks as JSON (exit 1 when the screen is not the essence "
     "screen or the window is missing, 2 on bad input).",
     run_recognize});

} // namespace
} // namespace gemsight::tool
