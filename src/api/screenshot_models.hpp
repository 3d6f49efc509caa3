// The JSON shapes of the screenshot endpoints: the saving request with its field rules, the answer, and
// the preview's query parameters.
#pragma once

#include "server/http_types.hpp"
#include "services/screenshot_service.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace gemsight::api {

struct ScreenshotRequest {
    bool should_focus = true;
    bool post_process = true;
    std::string title = "Norvane";
    services::ScreenshotSaveFormat format = services::ScreenshotSaveFormat::PNG;
};

struct ScreenshotResponse {
    bool success = false;
    std::string message;
    std::optional<std::string> file_path;
    std::optional<std::string> file_name;
};

struct ScreenshotQuery {
    int width = 1920;
    int height = 1080;
    services::ImageFormat format = services::ImageFormat::JPG;
    int quality = 75;
};

// Each throws server::RequestValidationError (422) listing every field that breaks its rule.
[[nodiscard]] ScreenshotRequest parse_screenshot_request(const server::Request& request);
[[nodiscard]] ScreenshotQuery parse_screenshot_query(const server::Request& request);

[[nodiscard]] nlohmann::json to_json(const ScreenshotResponse& response);

} // namespace gemsight::api
