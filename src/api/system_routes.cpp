// The system endpoints; the desktop folder opener they use by default is in folder_opener_*.cpp.
#include "api/system_routes.hpp"

#include "core/utf8_path.hpp"

#include "logging/logger.hpp"

#include <string>
#include <utility>

namespace gemsight::api {

server::Router make_system_routes(SystemRouteDeps deps) {
    server::Router routes;
    routes.get("/version", [version = deps.version](const server::Request&) {
        const std::optional<std::string> text = version ? version() : std::nullopt;
        return text ? server::Response::json(*text) : server::Response::null_json();
    });
    // Exiting waits for a running task to stop, so it must not hold the I/O thread.
    routes.post("/exit",
                [exit_application = deps.exit_application](const server::Request&) {
                    if (exit_application) {
                        exit_application();
                    }
                    return server::Response::null_json();
                },
                {.execution = server::Execution::worker_pool});
    routes.post("/open_logs_folder",
                [logs_dir = deps.logs_dir, open_folder = deps.open_folder](const server::Request&) {
                    return open_program_folder(open_folder, logs_dir, "日志目录");
                });
    return routes;
}

server::Response open_program_folder(const std::function<void(const std::filesystem::path&)>& open_folder,
                                     const std::function<std::filesystem::path()>& directory,
                                     std::string_view folder_name) {
    const auto& log = logging::logger();
    try {
        const std::filesystem::path path = directory();
        open_folder(path);
        log.info("已打开{}：{}", folder_name, core::utf8_text(path));
    } catch (const std::exception& e) {
        log.exception("打开{}时出错：{}", folder_name, e.what());
        throw;
    } catch (...) {
        log.exception("打开{}时出错：{}", folder_name, "unknown error");
        throw;
    }
    return server::Response::null_json();
}

} // namespace gemsight::api
