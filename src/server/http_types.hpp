// The request and response values that route handlers see; free of any networking library.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gemsight::server {

enum class Method { GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS, OTHER };

[[nodiscard]] std::string_view to_string(Method method);
// Case-sensitive, as HTTP method names are; unknown names give Method::OTHER.
[[nodiscard]] Method parse_method(std::string_view name);

// Header fields in arrival order; names compare case-insensitively.
class Headers {
public:
    // Replaces every field of that name.
    void set(std::string name, std::string value);
    void add(std::string name, std::string value);
    void remove(std::string_view name);
    [[nodiscard]] std::optional<std::string_view> get(std::string_view name) const;
    [[nodiscard]] bool contains(std::string_view name) const { return get(name).has_value(); }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

struct Request {
    Method method = Method::GET;
    std::string method_text;                   // as sent, also for Method::OTHER
    std::string target;                        // request target as sent, query included
    std::string raw_path;                      // target without the query, still percent-encoded
    std::string path;                          // raw_path percent-decoded
    std::map<std::string, std::string> params; // from the route pattern, decoded
    std::map<std::string, std::string> query;  // decoded; the first occurrence of a key wins
    Headers headers;
    std::string body;
    std::string client; // "address:port" of the peer, empty when unknown
    int http_version = 11;

    [[nodiscard]] std::optional<std::string_view> param(std::string_view name) const;
    [[nodiscard]] std::optional<std::string_view> query_value(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    // When set, the body is streamed from this file instead of `body`.
    std::optional<std::filesystem::path> file;
    Headers headers;

    [[nodiscard]] static Response json(const nlohmann::json& value, int status = 200);
    // JSON null, the answer of endpoints that only act.
    [[nodiscard]] static Response null_json() { return json(nullptr); }
    [[nodiscard]] static Response text(std::string body, int status = 200);
    // {"detail": detail}
    [[nodiscard]] static Response detail(int status, const std::string& detail);
    [[nodiscard]] static Response file_body(std::filesystem::path path, std::string content_type);
};

// Splits "a=1&b=x%20y" into decoded pairs; '+' reads as a space.
[[nodiscard]] std::map<std::string, std::string> parse_query(std::string_view query);
// Decodes %XX escapes; returns nothing for a malformed escape.
[[nodiscard]] std::optional<std::string> percent_decode(std::string_view text, bool plus_as_space = false);

} // namespace gemsight::server
