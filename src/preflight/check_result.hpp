// One preflight check's answer: a status, a stable id and reason code, and what to tell the player in
// both of the front end's languages.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::preflight {

// Ordered from good to bad, so the worse of two is the larger.
enum class CheckStatus { ok, warn, fail };

[[nodiscard]] std::string_view to_string(CheckStatus status);

// A sentence in the front end's two locales, keyed as the front end names them ("zh-CN", "en").
struct LocalizedText {
    std::string zh_cn;
    std::string en;

    friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

struct CheckResult {
    std::string id; // which check: "window", "client_size", ... (stable, for the front end)
    CheckStatus status = CheckStatus::ok;
    std::string reason; // what it found, a stable code: "ok", "not_found", "black", ...
    LocalizedText message;
    std::optional<LocalizedText> fix; // what the player can do; none when there is nothing to do
    // True when the check could not look (no window, no capture, another screen); its status then
    // says how much that matters and its message says why.
    bool skipped = false;
    nlohmann::ordered_json details = nlohmann::ordered_json::object(); // the measured facts

    [[nodiscard]] nlohmann::ordered_json to_json() const;
};

// The worst status of the list; ok for an empty list.
[[nodiscard]] CheckStatus worst_status(const std::vector<CheckResult>& results);

// A check that could not run because of what an earlier check found.
[[nodiscard]] CheckResult not_checked(std::string id, CheckStatus status, std::string reason,
                                      LocalizedText message);

} // namespace gemsight::preflight
