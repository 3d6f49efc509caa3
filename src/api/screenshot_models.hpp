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

// The largest preview side: a 4096 x 4096 resize already holds 48 MB per request, and the preview is
// shown in a page a screen wide. Larger widths or heights answer 422.
inline constexpr int kMaxPreviewSide = 4096;

struct ScreenshotQuery {
    int width = 1920;
    int height = 1080;
    services::ImageFormat format = services::ImageFormat::JPG;
    int quality = 75;
};

// Each throws server::RequestValidationError (422) listing every field that breaks its rule (for the
// query: a width or height above kMaxPreviewSide, too).
[[nodiscard]] ScreenshotRequest parse_screenshot_request(const server::Request& request);
[[nodiscard]] ScreenshotQuery parse_screenshot_query(const server::Request& request);

// The answer's keys in the model's order: success, message, file_path, file_name.
[[nodiscard]] nlohmann::ordered_json to_json(const ScreenshotResponse& response);

} // namespace gemsight::api
