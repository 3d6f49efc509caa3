// Gemsight's process: configuration, logging, the server thread, the UI loop and the shutdown.
#include "api/system_routes.hpp"
#include "app/http_app.hpp"
#include "app/lifespan.hpp"
#include "app/signal_watcher.hpp"
#include "app/ui_window.hpp"
#include "config/paths.hpp"
#include "config/server_config.hpp"
#include "config/version.hpp"
#include "logging/log_level.hpp"
#include "logging/logger.hpp"
#include "logging/setup.hpp"
#include "platform/console.hpp"
#include "platform/display_loss.hpp"
#include "platform/frame_memory.hpp"
#include "services/scanner_service.hpp"
#include "services/system_service.hpp"
#include "wiring/service_providers.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

using gemsight::config::ServerConfig;
namespace config = gemsight::config;
namespace logging = gemsight::logging;

constexpr int EXIT_CONFIG_ERROR = 2;
constexpr int EXIT_FAILURE_AT_RUN = 1;

// The URL the window opens. With port 0 the configured URL cannot be reached, so the bound port is used.
std::string url_to_open(const ServerConfig& config, std::uint16_t bound_port) {
    if (config.dev_mode) {
        return config.dev_url;
    }
    return fmt::format("http://localhost:{}", bound_port);
}

int run_gemsight(const ServerConfig& config) {
    const auto& log = logging::logger();

    // Loading: the HTTP application and the UI window object, before the server thread exists.
    const std::unique_ptr<gemsight::app::UiWindow> window = gemsight::app::make_ui_window({
        .title = config::get_webview_title(),
        .developer_tools = config.dev_mode,
    });
    // The exit flow closes this window; the hook is cleared on every way out, before the window goes.
    gemsight::wiring::set_ui_window_closer([&window] { window->close(); });
    const gemsight::app::Scope forget_window_closer([] { gemsight::wiring::set_ui_window_closer({}); });
    const std::shared_ptr<gemsight::services::SystemService> system_service =
        gemsight::wiring::get_system_service();

    auto server = gemsight::app::get_server(
        config, gemsight::app::build_routes({
                    .version = [] { return config::get_version(); },
                    .exit_application = [system_service] { system_service->exit_application(); },
                    .logs_dir = [] { return config::get_logs_dir(); },
                    .open_folder = gemsight::api::open_folder_in_file_manager,
                }));
    gemsight::app::Lifespan lifespan(config);
    server->add_startup_hook([&lifespan](gemsight::server::HttpServer& s) { lifespan.startup(s); });
    server->add_shutdown_hook([&lifespan](gemsight::server::HttpServer& /*s*/) { lifespan.shutdown(); });

    const std::shared_ptr<gemsight::services::ScannerService> scanner_service =
        gemsight::wiring::get_scanner_service();
    // From the signal on, no task starts: a request or hotkey in flight must not begin one behind the
    // shutdown.
    const gemsight::app::SignalWatcher signals([&window, scanner_service](int /*signal*/) {
        scanner_service->refuse_new_tasks();
        window->close();
    });
    // The X server going away ends the task (its next desktop call fails) and the program, the same
    // orderly way; the listener runs inside the call that met the loss, so it only flags and wakes.
    std::atomic<bool> display_lost{false};
    gemsight::platform::set_display_lost_listener(
        [&window, &display_lost, scanner_service](const std::string& /*reason*/) {
            display_lost = true;
            scanner_service->refuse_new_tasks();
            window->close();
        });
    const gemsight::app::Scope forget_display_listener(
        [] { gemsight::platform::set_display_lost_listener({}); });

    // The server thread: returns once the socket is bound and the start half has run.
    try {
        server->start();
    } catch (const std::exception& e) {
        log.opt({.exception = std::current_exception()})
            .critical("服务器启动失败（{}:{}）：{}", config.api_host, config.api_port, e.what());
        return EXIT_FAILURE_AT_RUN;
    }
    log.info("Listening on http://{}:{}", config.api_host, server->port());

    std::exception_ptr ui_failure;
    try {
        log.info("正在启动 UI 界面...");
        window->run(url_to_open(config, server->port()));
        log.info("Webview 窗口已关闭，正在退出程序...");
    } catch (...) {
        ui_failure = std::current_exception();
        log.exception("UI 界面运行出错");
    }

    // The shutdown runs whatever happened to the UI loop. Starts are refused before the stop; a request
    // still being served may have started a task before that, so once the server has drained the
    // service is closed again: no worker outlives this function.
    scanner_service->close();
    server->request_exit();
    server->wait();
    scanner_service->close();
    log.info("程序已退出。");
    return ui_failure || display_lost ? EXIT_FAILURE_AT_RUN : 0;
}

} // namespace

int main() {
    gemsight::platform::prepare_console();             // UTF-8 and colours on a Windows console
    gemsight::platform::keep_frame_buffers_resident(); // frame-sized capture buffers stay in the heap
    // The configuration is read before anything else starts; a bad value ends the start here.
    const ServerConfig* server_config = nullptr;
    try {
        server_config = &config::get_server_config();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Gemsight cannot start: %s\n", e.what());
        return EXIT_CONFIG_ERROR;
    }

    const auto console_level =
        logging::parse_log_level(server_config->log_level).value_or(logging::LogLevel::INFO);
    logging::setup_logging(console_level, config::get_logs_dir());

    try {
        return run_gemsight(*server_config);
    } catch (...) {
        logging::logger().exception("程序运行出错");
        return EXIT_FAILURE_AT_RUN;
    }
}
