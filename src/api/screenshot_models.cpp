// Reading and writing the screenshot endpoints' JSON.
#include "api/screenshot_models.hpp"

#include "server/validation.hpp"

#include <vector>

namespace gemsight::api {

namespace {

template <typename Enum, std::size_t N>
std::vector<std::string> names_of(const std::array<std::pair<Enum, std::string_view>, N>& table) {
    std::vector<std::string> names;
    for (const auto& [member, name] : table) {
        names.emplace_back(name);
    }
    return names;
}

} // namespace

ScreenshotRequest parse_screenshot_request(const server::Request& request) {
    const nlohmann::json body = server::parse_json_body(request);
    server::ValidationProblems problems;
    server::ObjectReader reader(body, problems);
    ScreenshotRequest parsed;
    if (!reader.is_object()) {
        problems.raise_if_any();
    }
    const auto should_focus = reader.optional<bool>("should_focus", true);
    const auto post_process = reader.optional<bool>("post_process", true);
    const auto title = reader.optional<std::string>("title", "Norvane");
    if (title && !services::is_valid_screenshot_title(*title)) {
        const nlohmann::json input = *title;
        const std::string pattern(services::SCREENSHOT_TITLE_PATTERN);
        problems.add(reader.loc_of("title"), "String should match pattern '" + pattern + "'",
                     "string_pattern_mismatch", &input, nlohmann::json{{"pattern", pattern}});
    }
    const auto format = reader.choice("format", names_of(services::SCREENSHOT_SAVE_FORMATS), "png");
    problems.raise_if_any();
    parsed.should_focus = *should_focus;
    parsed.post_process = *post_process;
    parsed.title = *title;
    parsed.format = *services::parse_screenshot_save_format(*format);
    return parsed;
}

ScreenshotQuery parse_screenshot_query(const server::Request& request) {
    server::ValidationProblems problems;
    ScreenshotQuery query;
    server::read_int_query(request, "width", query.width, problems);
    server::read_int_query(request, "height", query.height, problems);
    server::check_query_at_most("width", query.width, kMaxPreviewSide, problems);
    server::check_query_at_most("height", query.height, kMaxPreviewSide, problems);
    if (const auto format = request.query_value("format")) {
        if (const auto parsed = services::parse_image_format(*format)) {
            query.format = *parsed;
        } else {
            const nlohmann::json input = std::string(*format);
            const std::string expected = "'jpg', 'jpeg', 'png' or 'webp'";
            problems.add(nlohmann::json::array({"query", "format"}), "Input should be " + expected, "enum",
                         &input, nlohmann::json{{"expected", expected}});
        }
    }
    server::read_int_query(request, "quality", query.quality, problems);
    problems.raise_if_any();
    return query;
}

nlohmann::ordered_json to_json(const ScreenshotResponse& response) {
    using Json = nlohmann::ordered_json;
    return {
        {"success", response.success},
        {"message", response.message},
        {"file_path", response.file_path ? Json(*response.file_path) : Json(nullptr)},
        {"file_name", response.file_name ? Json(*response.file_name) : Json(nullptr)},
    };
}

} // namespace gemsight::api
