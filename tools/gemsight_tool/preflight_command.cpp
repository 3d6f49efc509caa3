// gemsight-tool preflight: the program's preflight checks on the running game window, or on a saved
// capture, printed as the same JSON GET /api/preflight answers.
#include "gemsight_tool/command.hpp"

#include "gemsight_tool/capture_size_check.hpp"
#include "gemsight_tool/live_game_window.hpp"
#include "gemsight_tool/settings_file.hpp"
#include "gemsight_tool/tool_preflight_service.hpp"

#include "imaging/image_utils.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "preflight/preflight_service.hpp"
#include "sim/host/norvane_title.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace gemsight::tool {
namespace {

constexpr int EXIT_NO_FAILURE = 0;
constexpr int EXIT_SOME_CHECK_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

struct PreflightArguments {
    preflight::PreflightScreen screen = preflight::PreflightScreen::essence;
    std::optional<std::filesystem::path> image;
    std::optional<std::filesystem::path> config;
};

PreflightArguments parse_arguments(const std::vector<std::string>& args) {
    PreflightArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument(args[i] + " needs a value");
            }
            return args[++i];
        };
        if (args[i] == "--screen") {
            const std::string& text = value();
            const auto screen = preflight::parse_preflight_screen(text);
            if (!screen) {
                throw std::invalid_argument("invalid --screen '" + text + "': expected essence or delivery");
            }
            parsed.screen = *screen;
        } else if (args[i] == "--image" && !parsed.image) {
            parsed.image = value();
        } else if (args[i] == "--config" && !parsed.config) {
            parsed.config = value();
        } else {
            throw std::invalid_argument("unexpected argument '" + args[i] + "'");
        }
    }
    return parsed;
}

// A saved capture stands for the game window: in front, its client area exactly the image.
std::shared_ptr<window::WindowManager> window_showing(const cv::Mat& capture) {
    platform::fake::FakeDesktop::Options options;
    options.screen_size = {std::max(capture.cols, 2560), std::max(capture.rows, 1440)};
    auto desktop = std::make_shared<platform::fake::FakeDesktop>(options);
    desktop->add_window({.title = sim::game_window_title,
                         .client_size = {capture.cols, capture.rows},
                         .foreground = true,
                         .image = capture});
    return std::make_shared<window::WindowManager>(desktop, std::vector<std::string>{sim::game_window_title});
}

int run_preflight_command(const std::vector<std::string>& args) {
    PreflightArguments arguments;
    settings::UserSetting setting;
    std::shared_ptr<window::WindowManager> game_window;
    try {
        arguments = parse_arguments(args);
        setting = settings_in_use(arguments.config);
        if (arguments.image) {
            const cv::Mat capture = imaging::load_image(*arguments.image);
            check_capture_size(capture);
            game_window = window_showing(capture);
        }
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool preflight: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    }
    if (!game_window) {
        game_window = LiveGameWindow().manager();
    }
    preflight::PreflightService service(tool_preflight_sources(std::move(game_window), std::move(setting)));
    const preflight::PreflightReport report = service.run(arguments.screen);
    std::cout << report.to_json().dump(2) << "\n";
    return report.status() == preflight::CheckStatus::fail ? EXIT_SOME_CHECK_FAILED : EXIT_NO_FAILURE;
}

const Registration registration(
    "preflight",
    {"preflight [--screen essence|delivery] [--image IMAGE] [--config CONFIG.json]",
     "Check the game window \"Norvane\" (or a saved capture with --image) before a scan: window, client "
     "size, "
     "display scaling, capture, screen, templates and settings, each ok, warn or fail with its fix, as the "
     "JSON GET /api/preflight answers (exit 1 when a check fails, 2 on bad input).",
     run_preflight_command});

} // namespace
} // namespace gemsight::tool
