// Validation failures of settings input: every problem with its location, message and kind.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace gemsight::settings {

// One step of a problem's location: a field name or a list index.
using LocationStep = std::variant<std::string, int>;

struct ValidationProblem {
    std::vector<LocationStep>
        loc;          // e.g. {"treasure_essence_stats", 0, "secondary"}; empty for the whole input
    std::string msg;  // e.g. "Field required"
    std::string type; // e.g. "missing", "int_type", "less_than_equal"

    // {"loc": [...], "msg": ..., "type": ...}
    [[nodiscard]] nlohmann::json to_json() const;
    // "treasure_essence_stats.0.secondary"
    [[nodiscard]] std::string location_text() const;

    friend bool operator==(const ValidationProblem&, const ValidationProblem&) = default;
};

// Raised when input does not fit a settings record; carries every problem found, not just the first.
class SettingsValidationError : public std::invalid_argument {
public:
    SettingsValidationError(std::string model_name, std::vector<ValidationProblem> problems);

    [[nodiscard]] const std::vector<ValidationProblem>& problems() const { return problems_; }
    // The list of problems as JSON, ready to be an HTTP 422 "detail".
    [[nodiscard]] nlohmann::json to_json() const;

private:
    std::vector<ValidationProblem> problems_;
};

} // namespace gemsight::settings
