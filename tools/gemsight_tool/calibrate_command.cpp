// gemsight-tool calibrate: teaches recognition the running game window's own look (scene title,
// buttons, stat names) and saves the templates as a profile; prints a JSON summary. With
// --accept-suggestions and --click-buttons it asks nothing.
#include "gemsight_tool/command.hpp"
#include "gemsight_tool/live_game_window.hpp"
#include "gemsight_tool/settings_file.hpp"
#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"
#include "gemsight_tool/stop_on_signal.hpp"

#include "calibration/profile_saving.hpp"
#include "config/paths.hpp"
#include "profiles/profile_names.hpp"
#include "wiring/calibration_factory.hpp"
#include "wiring/recognition_providers.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <string>

namespace gemsight::tool {
namespace {

constexpr int EXIT_BAD_INPUT = 2;

struct CalibrateOptions {
    std::optional<std::filesystem::path> profile_dir;
    bool accept_suggestions = false;
    bool click_buttons = false;
    settings::UserSetting user_setting;
};

CalibrateOptions parse(const std::vector<std::string>& args) {
    CalibrateOptions options;
    std::vector<std::string> valued;
    for (const std::string& arg : args) {
        if (arg == "--accept-suggestions") {
            options.accept_suggestions = true;
        } else if (arg == "--click-buttons") {
            options.click_buttons = true;
        } else {
            valued.push_back(arg);
        }
    }
    const auto values = parse_options(valued, {"--screen", "--profile-dir", "--config"});
    if (values.contains("--screen")) {
        const std::string& screen = values.at("--screen");
        if (screen == "delivery") {
            throw std::invalid_argument("calibration of the delivery screen is not available yet");
        }
        if (screen != "essence") {
            throw std::invalid_argument("invalid --screen '" + screen + "': expected essence or delivery");
        }
    }
    if (values.contains("--profile-dir")) {
        options.profile_dir = std::filesystem::absolute(values.at("--profile-dir"));
        profiles::check_profile_name(options.profile_dir->lexically_normal().filename().string());
    }
    if (values.contains("--config")) {
        options.user_setting = read_settings_file(values.at("--config"));
    }
    return options;
}

bool ask_yes(const std::string& question) {
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

// Saves into `dir` itself (a profile folder named like the profile): the store writes the profile
// whole beside it, then it is moved into place.
calibration::ProfileSaver saver_into_folder(const std::filesystem::path& dir, core::Size client_size) {
    return [dir = dir.lexically_normal(),
            client_size](const std::vector<calibration::CalibratedTemplate>& made) {
        const std::string name = dir.filename().string();
        const std::filesystem::path staging = dir.parent_path() / (".calibrating-" + name);
        std::filesystem::remove_all(staging);
        auto store = std::make_shared<profiles::TemplateProfileStore>(staging);
        const std::string saved = calibration::profile_saver(store, name, client_size)(made);
        std::filesystem::remove_all(dir);
        std::filesystem::rename(store->profile_dir(name), dir);
        std::filesystem::remove_all(staging);
        return saved;
    };
}

int run(const std::vector<std::string>& args) {
    CalibrateOptions options;
    try {
        options = parse(args);
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool calibrate: " << e.what() << '\n';
        return EXIT_BAD_INPUT;
    }
    core::StopEvent stop_event;
    const StopOnSignal stop_on_signal(stop_event);
    logging::remove_default_sink();
    LiveGameWindow game;
    game.require_window();
    if (!options.accept_suggestions &&
        !ask_yes("Is the weapon essence screen open in the game, with one essence selected?")) {
        std::cerr << "gemsight-tool calibrate: open the weapon essence screen first\n";
        return 1;
    }
    if (!options.click_buttons) {
        options.click_buttons =
            ask_yes("May calibration click the selected essence's lock and deprecate buttons "
                    "and back (each change is checked on the screen)?");
    }
    TemporarySettingsFile settings_file;
    auto settings_manager = std::make_shared<settings::UserSettingManager>(settings_file.path());
    settings_manager->update_from_user_setting(options.user_setting);

    const core::Size client_size = game.manager()->get_client_size();
    calibration::ProfileSaver store_profile =
        options.profile_dir ? saver_into_folder(*options.profile_dir, client_size)
                            : calibration::profile_saver(
                                  std::make_shared<profiles::TemplateProfileStore>(config::get_root_dir()),
                                  calibration::default_profile_name(), client_size);
    calibration::ProfileSaver saver = store_profile;
    if (!options.accept_suggestions) {
        saver = [store_profile](const std::vector<calibration::CalibratedTemplate>& made) -> std::string {
            std::cerr << made.size() << " templates were made (see the summary that follows).\n";
            if (!ask_yes("Save them as a profile?")) {
                throw std::runtime_error("the player chose not to save the profile");
            }
            return store_profile(made);
        };
    }
    const auto static_game_data = wiring::get_static_game_data();
    auto engine = wiring::build_calibration_engine(
        wiring::get_scanner_context_dep(), game.manager(), settings_manager,
        wiring::resolution_profile_for_window(*game.manager()), wiring::stat_name_labeller(*static_game_data),
        {.click_buttons = options.click_buttons}, saver);
    ScopedLogCapture capture;
    engine->execute(stop_event);
    const calibration::CalibrationResult result = engine->result();
    nlohmann::ordered_json out = calibration::to_json(result);
    out["log"] = capture.log().texts();
    std::cout << out.dump(2) << '\n';
    return result.completed && result.profile ? 0 : 1;
}

const Registration registration(
    "calibrate",
    {"calibrate [--screen essence|delivery] [--profile-dir DIR] [--accept-suggestions] [--click-buttons] "
     "[--config FILE]",
     "calibrates recognition on the running game window \"Norvane\" (scene title, buttons with "
     "--click-buttons, stat names labelled by OCR), saves a profile (into DIR with --profile-dir) and "
     "prints a JSON summary; exit 1 when nothing was saved",
     run});

} // namespace
} // namespace gemsight::tool
