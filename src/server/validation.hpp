// Reading JSON request bodies into models, collecting every problem for one 422 answer.
//
//   auto body = parse_json_body(request);           // 422 on malformed JSON
//   ValidationProblems problems;
//   ObjectReader reader(body, problems);             // 422 problem when the body is not an object
//   auto kind = reader.required_choice("task_type", {"essence", "delivery_claim"});
//   auto delay = reader.optional<double>("delay_s", 0.5);
//   problems.raise_if_any();                         // throws RequestValidationError
#pragma once

#include "server/http_types.hpp"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::server {

// Arrays and objects nested deeper than this in a request body are refused before parsing.
inline constexpr int kMaxJsonBodyDepth = 64;

// Parses the body as JSON; a malformed or empty body throws RequestValidationError with a
// "json_invalid" problem at ["body", byte offset], and one nested deeper than kMaxJsonBodyDepth a
// "json_too_deep" problem at the offset of the first bracket past the limit.
[[nodiscard]] nlohmann::json parse_json_body(const Request& request);

class ValidationProblems {
public:
    void add(nlohmann::json loc, std::string msg, std::string type, const nlohmann::json* input = nullptr,
             nlohmann::json ctx = nullptr);
    [[nodiscard]] bool empty() const { return problems_.empty(); }
    [[nodiscard]] const nlohmann::json& to_json() const { return problems_; }
    // Throws RequestValidationError when any problem was added.
    void raise_if_any() const;

private:
    nlohmann::json problems_ = nlohmann::json::array();
};

// Query values: an integer read into `out` (left as it is when the query lacks the name), a problem
// at ["query", name] when the text is not one; and the bound checks, each a problem when broken.
void read_int_query(const Request& request, const char* name, int& out, ValidationProblems& problems);
void check_query_at_least(const char* name, int value, int bound, ValidationProblems& problems);
void check_query_at_most(const char* name, int value, int bound, ValidationProblems& problems);

// Reads the fields of one JSON object found at `loc` ({"body"} for a whole body). Every read checks
// presence and type and records a problem instead of throwing, so one answer lists them all.
// Supported field types: bool, int, std::int64_t, double, std::string, nlohmann::json (anything).
class ObjectReader {
public:
    ObjectReader(const nlohmann::json& value, ValidationProblems& problems,
                 nlohmann::json loc = nlohmann::json::array({"body"}));

    [[nodiscard]] bool is_object() const { return object_ != nullptr; }
    [[nodiscard]] bool has(std::string_view key) const;

    template <typename T> std::optional<T> required(std::string_view key) {
        const nlohmann::json* field = find(key);
        if (field == nullptr) {
            report_missing(key);
            return std::nullopt;
        }
        return convert<T>(*field, key);
    }
    // A missing field (or JSON null where `null_is_default`) takes `fallback`.
    template <typename T>
    std::optional<T> optional(std::string_view key, T fallback, bool null_is_default = false) {
        const nlohmann::json* field = find(key);
        if (field == nullptr || (null_is_default && field->is_null())) {
            return fallback;
        }
        return convert<T>(*field, key);
    }
    // A string that must be one of `choices`.
    std::optional<std::string> required_choice(std::string_view key,
                                               std::initializer_list<std::string_view> choices);
    std::optional<std::string> choice(std::string_view key, const std::vector<std::string>& choices,
                                      const std::optional<std::string>& fallback);
    // A nested object reader; its problems land in the same list under this key.
    ObjectReader nested(std::string_view key);

    [[nodiscard]] nlohmann::json loc_of(std::string_view key) const;
    [[nodiscard]] ValidationProblems& problems() { return *problems_; }

private:
    template <typename T> std::optional<T> convert(const nlohmann::json& field, std::string_view key) {
        T out{};
        if (read_value(field, out)) {
            return out;
        }
        report_type(field, key, type_name(out));
        return std::nullopt;
    }

    static bool read_value(const nlohmann::json& field, bool& out);
    static bool read_value(const nlohmann::json& field, int& out);
    static bool read_value(const nlohmann::json& field, long& out);
    static bool read_value(const nlohmann::json& field, long long& out);
    static bool read_value(const nlohmann::json& field, double& out);
    static bool read_value(const nlohmann::json& field, std::string& out);
    static bool read_value(const nlohmann::json& field, nlohmann::json& out);
    static std::string_view type_name(const bool&) { return "bool"; }
    static std::string_view type_name(const int&) { return "int"; }
    static std::string_view type_name(const long&) { return "int"; }
    static std::string_view type_name(const long long&) { return "int"; }
    static std::string_view type_name(const double&) { return "float"; }
    static std::string_view type_name(const std::string&) { return "string"; }
    static std::string_view type_name(const nlohmann::json&) { return "json"; }

    [[nodiscard]] const nlohmann::json* find(std::string_view key) const;
    void report_missing(std::string_view key);
    void report_type(const nlohmann::json& field, std::string_view key, std::string_view type);

    const nlohmann::json* object_ = nullptr;
    ValidationProblems* problems_;
    nlohmann::json loc_;
};

} // namespace gemsight::server
