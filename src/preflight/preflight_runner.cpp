// The order of the checks and what each one needs from the look at the window.
#include "preflight/preflight_runner.hpp"

#include "core/in_memory_image_source.hpp"
#include "core/local_time.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "preflight/client_size_check.hpp"
#include "preflight/list_position_check.hpp"
#include "preflight/settings_check.hpp"
#include "preflight/template_check.hpp"
#include "window/scaling_image_source.hpp"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace gemsight::preflight {

namespace {

const LocalizedText NO_WINDOW{"未检查：没有可用的游戏窗口。",
                              "Not checked: there is no game window to look at."};
const LocalizedText NO_CAPTURE{"未检查：没有可用的截图。", "Not checked: there is no usable capture."};

// A check that throws becomes a fail naming the error, so one broken check never hides the others.
CheckResult guarded(const std::string& id, const std::function<CheckResult()>& check) {
    try {
        return check();
    } catch (const std::exception& error) {
        CheckResult result;
        result.id = id;
        result.status = CheckStatus::fail;
        result.reason = "error";
        result.details = {{"error", error.what()}};
        result.message = {fmt::format("检查出错：{}", error.what()),
                          fmt::format("The check failed with an error: {}", error.what())};
        return result;
    }
}

std::string now_text() {
    const std::tm local = core::local_time(std::time(nullptr));
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// The capture in the layouts' logical pixels, with the layout of that size.
struct LogicalView {
    std::shared_ptr<window::ScalingImageSource> source;
    std::shared_ptr<const layout::ResolutionProfile> profile;
};

LogicalView logical_view(const cv::Mat& capture) {
    auto scaling =
        std::make_shared<window::ScalingImageSource>(std::make_shared<core::InMemoryImageSource>(capture));
    const core::Size logical = scaling->logical_size();
    return {scaling, layout::build_resolution_profile(logical.width, logical.height)};
}

void add_capture_checks(const WindowObservation& observation, PreflightScreen screen,
                        const PreflightMatchers& matchers, std::vector<CheckResult>& checks) {
    const CaptureOutcome& outcome = *observation.capture;
    const CheckResult capture = guarded("capture", [&] { return check_capture(outcome); });
    const cv::Mat* image = std::get_if<cv::Mat>(&outcome);
    const bool captured = image != nullptr && !image->empty();
    if (captured) {
        checks.push_back(guarded("display_scaling", [&] {
            return check_display_scaling({.dpi = observation.dpi,
                                          .client_size = *observation.client_size,
                                          .capture_size = {image->cols, image->rows}});
        }));
    } else {
        checks.push_back(not_checked("display_scaling", CheckStatus::warn, "not_checked", NO_CAPTURE));
    }
    checks.push_back(capture);
    // A black capture or one that failed shows nothing to read.
    if (!captured || capture.reason == "black" || capture.reason == "error") {
        checks.push_back(not_checked("screen", CheckStatus::warn, "not_checked", NO_CAPTURE));
        checks.push_back(not_checked("templates", CheckStatus::warn, "not_checked", NO_CAPTURE));
        checks.push_back(not_checked("list_position", CheckStatus::warn, "not_checked", NO_CAPTURE));
        return;
    }
    std::optional<LogicalView> view;
    const CheckResult screen_result = guarded("screen", [&] {
        view = logical_view(*image);
        return check_screen(*view->source, *view->profile, screen, matchers.screens);
    });
    checks.push_back(screen_result);
    if (screen == PreflightScreen::delivery) {
        checks.push_back(not_checked("templates", CheckStatus::ok, "not_applicable",
                                     {"运送委托列表不读取基质属性模板。",
                                      "The delivery-job list does not read the essence stat templates."}));
        checks.push_back(
            not_checked("list_position", CheckStatus::ok, "not_applicable",
                        {"运送委托列表不需要滚动到顶部。", "The delivery-job list need not be at its top."}));
    } else if (screen_result.status != CheckStatus::ok || !view) {
        const LocalizedText not_shown{"未检查：游戏没有显示武器基质界面。",
                                      "Not checked: the game does not show the weapon essence screen."};
        checks.push_back(not_checked("templates", CheckStatus::warn, "not_checked", not_shown));
        checks.push_back(not_checked("list_position", CheckStatus::warn, "not_checked", not_shown));
    } else {
        const core::Size client_size = observation.client_size.value_or(core::Size{image->cols, image->rows});
        checks.push_back(guarded("templates", [&] {
            return check_templates(*view->source, *view->profile,
                                   {*matchers.stats, matchers.template_profile}, client_size);
        }));
        checks.push_back(
            guarded("list_position", [&] { return check_list_position(*view->source, *view->profile); }));
    }
}

} // namespace

PreflightReport run_preflight(GameWindowProbe& probe, PreflightScreen screen,
                              const PreflightMatchers& matchers, const settings::UserSetting& setting,
                              const game_data::StaticGameData& static_game_data) {
    const auto started = std::chrono::steady_clock::now();
    PreflightReport report;
    report.screen = screen;
    report.checked_at = now_text();
    auto& checks = report.checks;

    const WindowObservation observation = probe.observe();
    checks.push_back(check_window(observation.facts));
    if (observation.client_size) {
        checks.push_back(guarded("client_size", [&] { return check_client_size(*observation.client_size); }));
    } else {
        checks.push_back(not_checked("client_size", CheckStatus::warn, "not_checked", NO_WINDOW));
    }
    if (observation.capture) {
        add_capture_checks(observation, screen, matchers, checks);
    } else {
        for (const char* id : {"display_scaling", "capture", "screen", "templates", "list_position"}) {
            checks.push_back(not_checked(id, CheckStatus::warn, "not_checked", NO_WINDOW));
        }
    }
    if (screen == PreflightScreen::essence) {
        checks.push_back(guarded("settings", [&] { return check_settings(setting, static_game_data); }));
    } else {
        checks.push_back(
            not_checked("settings", CheckStatus::ok, "not_applicable",
                        {"抢单不使用基质设置。", "The delivery claimer does not use the essence settings."}));
    }
    report.elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return report;
}

} // namespace gemsight::preflight
