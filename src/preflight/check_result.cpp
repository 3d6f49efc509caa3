// The JSON form of a check's answer and the summary status of a list of them.
#include "preflight/check_result.hpp"

#include <algorithm>
#include <utility>

namespace gemsight::preflight {

std::string_view to_string(CheckStatus status) {
    switch (status) {
    case CheckStatus::ok:
        return "ok";
    case CheckStatus::warn:
        return "warn";
    case CheckStatus::fail:
        return "fail";
    }
    return "fail";
}

namespace {

nlohmann::ordered_json localized(const LocalizedText& text) {
    return {{"zh-CN", text.zh_cn}, {"en", text.en}};
}

} // namespace

nlohmann::ordered_json CheckResult::to_json() const {
    nlohmann::ordered_json out;
    out["id"] = id;
    out["status"] = to_string(status);
    out["reason"] = reason;
    out["skipped"] = skipped;
    out["message"] = localized(message);
    out["fix"] = fix ? localized(*fix) : nlohmann::ordered_json(nullptr);
    out["details"] = details;
    return out;
}

CheckStatus worst_status(const std::vector<CheckResult>& results) {
    CheckStatus worst = CheckStatus::ok;
    for (const auto& result : results) {
        worst = std::max(worst, result.status);
    }
    return worst;
}

CheckResult not_checked(std::string id, CheckStatus status, std::string reason, LocalizedText message) {
    CheckResult result;
    result.id = std::move(id);
    result.status = status;
    result.reason = std::move(reason);
    result.message = std::move(message);
    result.skipped = true;
    return result;
}

} // namespace gemsight::preflight
