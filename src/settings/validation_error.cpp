// Rendering of settings validation problems as JSON and as one readable message.
#include "settings/validation_error.hpp"

#include <fmt/format.h>

namespace gemsight::settings {

namespace {
std::string build_message(const std::string& model_name, const std::vector<ValidationProblem>& problems) {
    std::string text = fmt::format("{} validation error{} for {}", problems.size(),
                                   problems.size() == 1 ? "" : "s", model_name);
    for (const auto& problem : problems) {
        const auto location = problem.location_text();
        text += fmt::format("; {}: {} [type={}]", location.empty() ? "(input)" : location, problem.msg,
                            problem.type);
    }
    return text;
}
} // namespace

nlohmann::json ValidationProblem::to_json() const {
    nlohmann::json location = nlohmann::json::array();
    for (const auto& step : loc) {
        std::visit([&](const auto& value) { location.push_back(value); }, step);
    }
    return nlohmann::json{{"loc", location}, {"msg", msg}, {"type", type}};
}

std::string ValidationProblem::location_text() const {
    std::string text;
    for (const auto& step : loc) {
        if (!text.empty()) {
            text += '.';
        }
        text += std::visit(
            [](const auto& value) -> std::string {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>) {
                    return std::to_string(value);
                } else {
                    return value;
                }
            },
            step);
    }
    return text;
}

SettingsValidationError::SettingsValidationError(std::string model_name,
                                                 std::vector<ValidationProblem> problems)
    : std::invalid_argument(build_message(model_name, problems)), problems_(std::move(problems)) {}

nlohmann::json SettingsValidationError::to_json() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& problem : problems_) {
        list.push_back(problem.to_json());
    }
    return list;
}

} // namespace gemsight::settings
