// The once-per-process services: function-local statics give the language's own once-only guard,
// and an exception during construction leaves them unmade for the next call.
#include "wiring/service_providers.hpp"

#include "config/paths.hpp"
#include "config/version.hpp"
#include "core/fan_out_event_sink.hpp"
#include "reports/report_collector.hpp"
#include "services/default_audio_service.hpp"
#include "services/json_event_sink.hpp"
#include "window/game_window.hpp"
#include "wiring/process_environment.hpp"
#include "wiring/recognition_providers.hpp"

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gemsight::wiring {
namespace {

// A function that can be replaced while others call it: calls copy it under the lock and run it
// outside, so a slow call never holds up a replacement.
template <typename Signature> class Hook;
template <typename... Args> class Hook<void(Args...)> {
public:
    void set(std::function<void(Args...)> function) {
        const std::lock_guard lock(mutex_);
        function_ = std::move(function);
    }
    void operator()(Args... args) const {
        std::function<void(Args...)> function;
        {
            const std::lock_guard lock(mutex_);
            function = function_;
        }
        if (function) {
            function(std::forward<Args>(args)...);
        }
    }

private:
    mutable std::mutex mutex_;
    std::function<void(Args...)> function_;
};

Hook<void(std::string)>& event_publisher() {
    static Hook<void(std::string)> hook;
    return hook;
}

Hook<void()>& ui_window_closer() {
    static Hook<void()> hook;
    return hook;
}

} // namespace

void set_event_publisher(std::function<void(std::string line)> publisher) {
    event_publisher().set(std::move(publisher));
}

void set_ui_window_closer(std::function<void()> close_ui_window) {
    ui_window_closer().set(std::move(close_ui_window));
}

std::shared_ptr<services::AudioService> get_audio_service() {
    static const std::shared_ptr<services::AudioService> instance = [] {
        const auto& environment = detail::process_environment();
        return environment.make_audio_service ? environment.make_audio_service()
                                              : services::create_default_audio_service();
    }();
    return instance;
}

std::shared_ptr<reports::ReportStore> get_report_store() {
    static const std::shared_ptr<reports::ReportStore> instance = [] {
        const auto& configured = detail::process_environment().reports_dir;
        // The CSV's names come from the static data, read when a report is saved; a data set that
        // cannot be read leaves the names out rather than the report.
        const auto name_from = [](auto pick) {
            return [pick](std::string_view id) -> std::optional<std::string> {
                try {
                    return pick(*get_static_game_data(), id);
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            };
        };
        reports::ReportNames names{
            .stat = name_from([](const game_data::StaticGameData& data, std::string_view id) {
                const auto stat = data.get_stat(id);
                return stat ? std::optional<std::string>(stat->name) : std::nullopt;
            }),
            .weapon = name_from([](const game_data::StaticGameData& data, std::string_view id) {
                const auto weapon = data.get_weapon(id);
                return weapon ? std::optional<std::string>(weapon->name) : std::nullopt;
            }),
        };
        return std::make_shared<reports::ReportStore>(configured ? *configured : config::get_reports_dir(),
                                                      std::move(names));
    }();
    return instance;
}

std::shared_ptr<services::ScannerService> get_scanner_service() {
    static const std::shared_ptr<services::ScannerService> instance = [] {
        auto stream = std::make_shared<services::JsonEventSink>(
            [](std::string line) { event_publisher()(std::move(line)); });
        // The report is saved before the stream announces the end, so a listener that reacts to
        // "task_finished" finds it.
        auto collector = std::make_shared<reports::ReportCollector>(get_report_store());
        return std::make_shared<services::ScannerService>(
            get_audio_service(), std::make_shared<core::FanOutEventSink>(
                                     std::vector<std::shared_ptr<core::EventSink>>{collector, stream}));
    }();
    return instance;
}

std::shared_ptr<services::SystemService> get_system_service() {
    static const std::shared_ptr<services::SystemService> instance =
        std::make_shared<services::SystemService>(get_scanner_service(), [] { ui_window_closer()(); });
    return instance;
}

std::shared_ptr<window::WindowManager> get_game_window_manager() {
    static const std::shared_ptr<window::WindowManager> instance =
        window::create_game_window_manager(get_desktop());
    return instance;
}

std::shared_ptr<window::WindowManager> get_webview_window_manager() {
    static const std::shared_ptr<window::WindowManager> instance = std::make_shared<window::WindowManager>(
        get_desktop(), std::vector<std::string>{config::get_webview_title()});
    return instance;
}

} // namespace gemsight::wiring
