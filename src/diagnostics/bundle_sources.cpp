// Collecting what a bug report needs from the live objects.
#include "diagnostics/bundle_sources.hpp"

#include "core/local_time.hpp"
#include "core/utf8_path.hpp"
#include "diagnostics/system_facts.hpp"
#include "imaging/image_utils.hpp"
#include "layout/logical_size.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "logging/logger.hpp"
#include "services/screenshot_service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <variant>

namespace gemsight::diagnostics {
namespace {

using nlohmann::ordered_json;

// The pause after a window command that changed something, as the screenshot service waits.
constexpr double FOCUS_PAUSE_SECONDS = 0.2;

std::string now_text() {
    const std::tm local = core::local_time(std::time(nullptr));
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Runs `gather`; an exception becomes the reason the source is missing.
template <typename T> Gathered<T> guarded(const std::function<Gathered<T>()>& gather) {
    try {
        return gather();
    } catch (const std::exception& error) {
        return missing_because<T>(error.what());
    }
}

void bring_forward(window::WindowManager& game) {
    try {
        if (!game.target_exists() || game.target_is_active()) {
            return;
        }
        auto& clock = game.desktop().clock();
        for (const auto& step : {&window::WindowManager::show, &window::WindowManager::restore,
                                 &window::WindowManager::activate}) {
            if ((game.*step)()) {
                clock.sleep_seconds(FOCUS_PAUSE_SECONDS);
            }
        }
    } catch (const std::exception& error) {
        logging::logger().debug("Diagnostics: the game window could not be brought forward: {}",
                                error.what());
    }
}

// The UID and the currency balances blacked out, as in a saved screenshot.
cv::Mat masked(cv::Mat capture) {
    const layout::LogicalSize logical = layout::compute_logical_size(capture.cols, capture.rows);
    const auto profile = layout::build_resolution_profile(logical.width, logical.height);
    for (const core::Region& region :
         {profile->MASK_ESSENCE_REGION_UID(), profile->MASK_ESSENCE_REGION_CURRENCY()}) {
        imaging::mask_region(capture,
                             services::logical_region_on_capture(region, capture.cols, capture.rows));
    }
    return capture;
}

ordered_json screens_json(platform::Desktop& desktop) {
    ordered_json screens = ordered_json::array();
    for (const core::Region& screen : desktop.screen_regions()) {
        screens.push_back(
            {{"x", screen.x0()}, {"y", screen.y0()}, {"width", screen.width()}, {"height", screen.height()}});
    }
    return screens;
}

// The game window's facts, and its capture or why there is none.
Gathered<cv::Mat> look_at_game(const BundleInputs& inputs, ordered_json& system) {
    const preflight::WindowObservation look = inputs.probe->observe();
    ordered_json window{{"title", look.facts.title},
                        {"found", look.facts.found},
                        {"minimised", look.facts.minimised},
                        {"foreground", look.facts.foreground}};
    window["client_size"] = look.client_size ? ordered_json{look.client_size->width, look.client_size->height}
                                             : ordered_json(nullptr);
    if (look.client_size) {
        try {
            const auto logical =
                layout::compute_logical_size(look.client_size->width, look.client_size->height);
            window["logical_size"] = {logical.width, logical.height};
            window["scale_factor"] = logical.scale_factor;
        } catch (const std::exception&) {
            window["logical_size"] = nullptr;
        }
    }
    window["dpi"] = look.dpi
                        ? ordered_json{{"window", look.dpi->window_dpi}, {"monitor", look.dpi->monitor_dpi}}
                        : ordered_json(nullptr);
    if (look.capture) {
        if (const auto* image = std::get_if<cv::Mat>(&*look.capture)) {
            window["capture_size"] = {image->cols, image->rows};
        }
    }
    system["game_window"] = std::move(window);

    if (!look.facts.found) {
        return missing_because<cv::Mat>(
            fmt::format("no game window titled \"{}\" was found", look.facts.title));
    }
    if (look.facts.minimised) {
        return missing_because<cv::Mat>("the game window is minimised");
    }
    if (!look.facts.foreground) {
        return missing_because<cv::Mat>(
            "the game window could not be brought in front, so a capture could show other windows");
    }
    if (!look.capture) {
        return missing_because<cv::Mat>("the game window's client area could not be measured");
    }
    if (const auto* error = std::get_if<std::string>(&*look.capture)) {
        return missing_because<cv::Mat>("the capture failed: " + *error);
    }
    const cv::Mat& image = std::get<cv::Mat>(*look.capture);
    if (image.empty()) {
        return missing_because<cv::Mat>("the capture was empty");
    }
    return {masked(image.clone()), {}};
}

// profile.json first, then the PNG templates by name; other files in the folder are not the profile's.
Gathered<std::vector<BundleFile>>
read_template_profile(const std::function<Gathered<std::filesystem::path>()>& active_profile) {
    namespace fs = std::filesystem;
    if (!active_profile) {
        return missing_because<std::vector<BundleFile>>("this program does not use template profiles");
    }
    const Gathered<fs::path> dir = active_profile();
    if (!dir.value) {
        return missing_because<std::vector<BundleFile>>(dir.missing);
    }
    std::vector<fs::path> templates;
    for (const auto& entry : fs::directory_iterator(*dir.value)) {
        std::string extension = core::utf8_text(entry.path().extension());
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && extension == ".png") {
            templates.push_back(entry.path());
        }
    }
    std::sort(templates.begin(), templates.end());
    templates.insert(templates.begin(), *dir.value / "profile.json");
    std::vector<BundleFile> files;
    std::size_t total = 0;
    for (const fs::path& file : templates) {
        total += fs::file_size(file);
        if (total > TEMPLATE_PROFILE_MAX_BYTES) {
            throw std::runtime_error(fmt::format("the template profile {} holds more than {} bytes",
                                                 core::utf8_text(*dir.value), TEMPLATE_PROFILE_MAX_BYTES));
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read " + core::utf8_text(file));
        }
        files.push_back({core::utf8_text(file.filename()),
                         std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    return {std::move(files), {}};
}

Gathered<NamedLog> read_log(const std::filesystem::path& logs_dir) {
    const auto file = newest_log_file(logs_dir);
    if (!file) {
        return missing_because<NamedLog>("no log file in " + core::utf8_text(logs_dir));
    }
    return {NamedLog{core::utf8_text(file->filename()), read_log_tail(*file, LOG_TAIL_BYTES)}, {}};
}

Gathered<NamedReport> latest_report(const reports::ReportStore& store) {
    for (const auto& entry : store.list()) {
        if (auto report = store.load(entry.name)) {
            return {NamedReport{entry.name, reports::to_json(*report)}, {}};
        }
    }
    return missing_because<NamedReport>("no scan report has been saved yet");
}

} // namespace

DiagnosticSources gather_bundle_sources(const BundleInputs& inputs) {
    DiagnosticSources sources;
    sources.created_at = now_text();
    sources.build = build_facts(inputs.version);

    ordered_json system{{"operating_system", operating_system_facts()}};
    system["window_manager"] = [] {
        const auto name = window_manager_name();
        return name ? ordered_json(*name) : ordered_json(nullptr);
    }();
    system["session"] = desktop_session_variables();
    try {
        system["screens"] = screens_json(inputs.game_window->desktop());
    } catch (const std::exception& error) {
        system["screens"] = {{"error", error.what()}};
    }
    bring_forward(*inputs.game_window);
    sources.capture = guarded<cv::Mat>([&] { return look_at_game(inputs, system); });
    sources.system = std::move(system);

    sources.settings = guarded<ordered_json>([&] {
        return Gathered<ordered_json>{inputs.user_setting().to_json(), {}};
    });
    sources.process_settings =
        inputs.server_config
            ? Gathered<ordered_json>{ordered_json{{"log_level", inputs.server_config->log_level},
                                                  {"dev_mode", inputs.server_config->dev_mode},
                                                  {"dist_dir", inputs.server_config->dist_dir},
                                                  {"dev_url", inputs.server_config->dev_url},
                                                  {"api_host", inputs.server_config->api_host},
                                                  {"api_port", inputs.server_config->api_port}},
                                     {}}
            : missing_because<ordered_json>("this program has no process settings");

    sources.preflight = guarded<preflight::PreflightReport>([&]() -> Gathered<preflight::PreflightReport> {
        if (inputs.last_preflight) {
            if (auto last = inputs.last_preflight()) {
                sources.preflight_origin = "the last run, at " + last->checked_at;
                return {std::move(last), {}};
            }
        }
        sources.preflight_origin = "run now, as none had run yet";
        return {inputs.run_preflight(), {}};
    });
    sources.log = guarded<NamedLog>([&] { return read_log(inputs.logs_dir); });
    sources.latest_report = guarded<NamedReport>([&] { return latest_report(*inputs.report_store); });
    try {
        sources.recognition = inputs.scanner_context();
    } catch (const std::exception& error) {
        logging::logger().warning("Diagnostics: the recognizers could not be loaded: {}", error.what());
    }
    sources.template_profile = guarded<std::vector<BundleFile>>(
        [&] { return read_template_profile(inputs.active_template_profile); });
    return sources;
}

} // namespace gemsight::diagnostics
