// Body validation: problems follow the {"loc", "msg", "type"} shape the front end shows.
#include "server/validation.hpp"

#include "server/http_error.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace gemsight::server {

namespace {

std::string quoted_choices(const std::vector<std::string>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            text += i + 1 == choices.size() ? " or " : ", ";
        }
        text += "'" + choices[i] + "'";
    }
    return text;
}

bool integral_number(const nlohmann::json& field, long long& out) {
    if (field.is_number_integer()) {
        if (field.is_number_unsigned() &&
            field.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
            return false;
        }
        out = field.get<long long>();
        return true;
    }
    if (field.is_number_float()) {
        const double value = field.get<double>();
        if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e18) {
            out = static_cast<long long>(value);
            return true;
        }
    }
    return false;
}

// The offset of the first bracket that opens a level beyond `max_depth`, outside strings; nothing when
// the body stays within it. Scanned before parsing so no deeper value is ever built: copying, printing
// or comparing a value recurses once per level, and a deep enough one would exhaust the stack.
std::optional<std::size_t> too_deep_at(std::string_view body, int max_depth) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) {
                return i;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace

nlohmann::json parse_json_body(const Request& request) {
    if (const auto offset = too_deep_at(request.body, kMaxJsonBodyDepth)) {
        ValidationProblems problems;
        problems.add(
            nlohmann::json::array({"body", *offset}),
            fmt::format("JSON nested too deeply: at most {} levels of arrays and objects are accepted",
                        kMaxJsonBodyDepth),
            "json_too_deep", nullptr, nlohmann::json{{"max_depth", kMaxJsonBodyDepth}});
        problems.raise_if_any();
    }
    std::int64_t position = 0;
    std::string error;
    try {
        return nlohmann::json::parse(request.body);
    } catch (const nlohmann::json::parse_error& e) {
        position = static_cast<std::int64_t>(e.byte == 0 ? 0 : e.byte - 1);
        error = e.what();
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond a double's range ("1e999"): the parser names no position for it.
        error = e.what();
    }
    ValidationProblems problems;
    problems.add(nlohmann::json::array({"body", position}), "JSON decode error", "json_invalid", nullptr,
                 nlohmann::json{{"error", error}});
    problems.raise_if_any();
    return nullptr; // unreachable
}

void ValidationProblems::add(nlohmann::json loc, std::string msg, std::string type,
                             const nlohmann::json* input, nlohmann::json ctx) {
    nlohmann::json problem{{"type", std::move(type)}, {"loc", std::move(loc)}, {"msg", std::move(msg)}};
    if (input != nullptr) {
        problem["input"] = *input;
    }
    if (!ctx.is_null()) {
        problem["ctx"] = std::move(ctx);
    }
    problems_.push_back(std::move(problem));
}

void read_int_query(const Request& request, const char* name, int& out, ValidationProblems& problems) {
    const auto text = request.query_value(name);
    if (!text) {
        return;
    }
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end || text->empty()) {
        const nlohmann::json input = std::string(*text);
        problems.add(nlohmann::json::array({"query", name}),
                     "Input should be a valid integer, unable to parse string as an integer", "int_parsing",
                     &input);
        return;
    }
    out = value;
}

void check_query_at_least(const char* name, int value, int bound, ValidationProblems& problems) {
    if (value < bound) {
        const nlohmann::json input = value;
        problems.add(nlohmann::json::array({"query", name}),
                     "Input should be greater than or equal to " + std::to_string(bound),
                     "greater_than_equal", &input, nlohmann::json{{"ge", bound}});
    }
}

void check_query_at_most(const char* name, int value, int bound, ValidationProblems& problems) {
    if (value > bound) {
        const nlohmann::json input = value;
        problems.add(nlohmann::json::array({"query", name}),
                     "Input should be less than or equal to " + std::to_string(bound), "less_than_equal",
                     &input, nlohmann::json{{"le", bound}});
    }
}

void ValidationProblems::raise_if_any() const {
    if (!problems_.empty()) {
        throw RequestValidationError(problems_);
    }
}

ObjectReader::ObjectReader(const nlohmann::json& value, ValidationProblems& problems, nlohmann::json loc)
    : problems_(&problems), loc_(std::move(loc)) {
    if (value.is_object()) {
        object_ = &value;
    } else {
        problems.add(loc_, "Input should be a valid dictionary or object to extract fields from",
                     "model_attributes_type", &value);
    }
}

bool ObjectReader::has(std::string_view key) const {
    return find(key) != nullptr;
}

const nlohmann::json* ObjectReader::find(std::string_view key) const {
    if (object_ == nullptr) {
        return nullptr;
    }
    auto it = object_->find(std::string(key));
    return it == object_->end() ? nullptr : &*it;
}

nlohmann::json ObjectReader::loc_of(std::string_view key) const {
    nlohmann::json loc = loc_;
    loc.push_back(std::string(key));
    return loc;
}

void ObjectReader::report_missing(std::string_view key) {
    // A body that is not an object was reported once already; its fields are not listed again.
    if (object_ == nullptr) {
        return;
    }
    problems_->add(loc_of(key), "Field required", "missing", object_);
}

void ObjectReader::report_type(const nlohmann::json& field, std::string_view key, std::string_view type) {
    if (type == "bool") {
        problems_->add(loc_of(key), "Input should be a valid boolean", "bool_type", &field);
    } else if (type == "int") {
        problems_->add(loc_of(key), "Input should be a valid integer", "int_type", &field);
    } else if (type == "float") {
        problems_->add(loc_of(key), "Input should be a valid number", "float_type", &field);
    } else {
        problems_->add(loc_of(key), "Input should be a valid string", "string_type", &field);
    }
}

bool ObjectReader::read_value(const nlohmann::json& field, bool& out) {
    if (!field.is_boolean()) {
        return false;
    }
    out = field.get<bool>();
    return true;
}

bool ObjectReader::read_value(const nlohmann::json& field, int& out) {
    long long wide = 0;
    if (!integral_number(field, wide) || wide < std::numeric_limits<int>::min() ||
        wide > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(wide);
    return true;
}

bool ObjectReader::read_value(const nlohmann::json& field, long& out) {
    long long wide = 0;
    if (!integral_number(field, wide) || wide < std::numeric_limits<long>::min() ||
        wide > std::numeric_limits<long>::max()) {
        return false;
    }
    out = static_cast<long>(wide);
    return true;
}

bool ObjectReader::read_value(const nlohmann::json& field, long long& out) {
    return integral_number(field, out);
}

bool ObjectReader::read_value(const nlohmann::json& field, double& out) {
    if (!field.is_number()) {
        return false;
    }
    out = field.get<double>();
    return true;
}

bool ObjectReader::read_value(const nlohmann::json& field, std::string& out) {
    if (!field.is_string()) {
        return false;
    }
    out = field.get<std::string>();
    return true;
}

bool ObjectReader::read_value(const nlohmann::json& field, nlohmann::json& out) {
    out = field;
    return true;
}

std::optional<std::string> ObjectReader::required_choice(std::string_view key,
                                                         std::initializer_list<std::string_view> choices) {
    const nlohmann::json* field = find(key);
    if (field == nullptr) {
        report_missing(key);
        return std::nullopt;
    }
    return choice(key, std::vector<std::string>(choices.begin(), choices.end()), std::nullopt);
}

std::optional<std::string> ObjectReader::choice(std::string_view key, const std::vector<std::string>& choices,
                                                const std::optional<std::string>& fallback) {
    const nlohmann::json* field = find(key);
    if (field == nullptr) {
        if (!fallback) {
            report_missing(key);
        }
        return fallback;
    }
    if (field->is_string()) {
        const auto value = field->get<std::string>();
        for (const auto& candidate : choices) {
            if (candidate == value) {
                return value;
            }
        }
    }
    const std::string expected = quoted_choices(choices);
    problems_->add(loc_of(key), "Input should be " + expected, "enum", field,
                   nlohmann::json{{"expected", expected}});
    return std::nullopt;
}

ObjectReader ObjectReader::nested(std::string_view key) {
    const nlohmann::json* field = find(key);
    if (field == nullptr) {
        report_missing(key);
        static const nlohmann::json empty_object = nlohmann::json::object();
        ObjectReader reader(empty_object, *problems_, loc_of(key));
        reader.object_ = nullptr; // its fields are not reported as missing again
        return reader;
    }
    return ObjectReader(*field, *problems_, loc_of(key));
}

} // namespace gemsight::server
