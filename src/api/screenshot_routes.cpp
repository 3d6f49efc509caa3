// The screenshot endpoints: guards, request validation, the service call, error logging and answers.
#include "api/screenshot_routes.hpp"

#include "api/json_response.hpp"
#include "api/screenshot_models.hpp"
#include "api/system_routes.hpp"
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "server/http_error.hpp"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace gemsight::api {

namespace {

std::string error_text(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void run_guard(const ScreenshotRouteDeps::Guard& guard, const server::Request& request) {
    if (guard) {
        guard(request);
    }
}

} // namespace

server::Router make_screenshot_routes(ScreenshotRouteDeps deps) {
    server::Router routes;
    routes.get("/screenshot",
               [deps](const server::Request& request) {
                   run_guard(deps.require_game_window_exists, request);
                   const ScreenshotQuery query = parse_screenshot_query(request);
                   try {
                       const auto uri = deps.screenshot_service()->capture_as_data_uri(
                           query.width, query.height, query.format, query.quality);
                       return uri ? server::Response::json(*uri) : server::Response::null_json();
                   } catch (...) {
                       logging::logger().exception("Failed to capture screenshot: {}",
                                                   error_text(std::current_exception()));
                       return server::Response::null_json();
                   }
               },
               // A capture and its encoding cost every time: no other site's page may ask for one.
               {.execution = server::Execution::worker_pool, .foreign_pages = server::ForeignPages::refused});
    routes.post(
        "/take_and_save_screenshot",
        [deps](const server::Request& request) {
            run_guard(deps.require_game_or_webview_is_active, request);
            run_guard(deps.require_game_window_exists, request);
            const std::filesystem::path screenshots_dir = deps.screenshots_dir();
            const std::shared_ptr<const layout::ResolutionProfile> profile = deps.resolution_profile();
            const auto service = deps.screenshot_service();
            const ScreenshotRequest body = parse_screenshot_request(request);
            ScreenshotResponse answer;
            try {
                auto [file_path, file_name] = service->capture_and_save(
                    screenshots_dir, *profile, body.should_focus, body.post_process, body.title, body.format);
                answer = {.success = true,
                          .message = "Screenshot saved successfully.",
                          .file_path = std::move(file_path),
                          .file_name = std::move(file_name)};
            } catch (...) {
                const std::string error = error_text(std::current_exception());
                logging::logger().exception("Failed to take and save screenshot: {}", error);
                answer = {
                    .success = false, .message = error, .file_path = std::nullopt, .file_name = std::nullopt};
            }
            return ordered_json_response(to_json(answer));
        },
        {.execution = server::Execution::worker_pool});
    // A saved picture, named as the saving endpoint names them: no other name (a path, "..", another
    // file of the folder) is ever joined to the folder.
    routes.get("/screenshots/{file_name}",
               [deps](const server::Request& request) {
                   const std::string name(request.param("file_name").value_or(""));
                   const auto format = services::screenshot_file_format(name);
                   if (!format) {
                       throw server::HttpError(400, "Invalid screenshot name");
                   }
                   const std::filesystem::path path = deps.screenshots_dir() / core::utf8_path(name);
                   std::error_code error;
                   if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
                       throw server::HttpError(404, "Screenshot not found");
                   }
                   server::Response response = server::Response::file_body(
                       path, *format == services::ScreenshotSaveFormat::PNG ? "image/png" : "image/jpeg");
                   // A save within the same second replaces the file under the same name.
                   response.headers.set("Cache-Control", "no-cache");
                   return response;
               },
               {.execution = server::Execution::worker_pool, .foreign_pages = server::ForeignPages::refused});
    routes.post("/open_screenshots_folder", [deps](const server::Request&) {
        return open_program_folder(
            deps.open_folder,
            [&deps] {
                // Before the first save the folder does not exist yet; the file manager gets it empty.
                std::filesystem::path directory = deps.screenshots_dir();
                std::filesystem::create_directories(directory);
                return directory;
            },
            "截图目录");
    });
    return routes;
}

} // namespace gemsight::api
