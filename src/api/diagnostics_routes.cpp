// The diagnostic bundle endpoints.
#include "api/diagnostics_routes.hpp"

#include "api/json_response.hpp"
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"

#include <utility>

namespace gemsight::api {

server::Router make_diagnostics_routes(DiagnosticsRouteDeps deps) {
    server::Router routes;
    routes.post(
        "/diagnostics",
        [save_bundle = deps.save_bundle](const server::Request&) {
            const auto& log = logging::logger();
            try {
                const diagnostics::SavedBundle saved = save_bundle();
                log.info("已保存诊断包：{}", core::utf8_text(saved.path));
                return ordered_json_response({{"name", core::utf8_text(saved.path.filename())},
                                              {"path", core::utf8_text(saved.path)},
                                              {"files", saved.files}});
            } catch (const std::exception& e) {
                log.error("保存诊断包时出错：{}", e.what());
                throw;
            }
        },
        {.execution = server::Execution::worker_pool, .foreign_pages = server::ForeignPages::refused});
    routes.post(
        "/open_diagnostics_folder",
        [diagnostics_dir = deps.diagnostics_dir, open_folder = deps.open_folder](const server::Request&) {
            const auto& log = logging::logger();
            try {
                const std::filesystem::path path = diagnostics_dir();
                std::filesystem::create_directories(path);
                open_folder(path);
                log.info("已打开诊断包目录：{}", core::utf8_text(path));
            } catch (const std::exception& e) {
                log.error("打开诊断包目录时出错：{}", e.what());
                throw;
            }
            return server::Response::null_json();
        },
        {.foreign_pages = server::ForeignPages::refused});
    return routes;
}

} // namespace gemsight::api
