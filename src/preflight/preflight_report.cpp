// The JSON answer of GET /api/preflight and gemsight-tool preflight.
#include "preflight/preflight_report.hpp"

#include <cmath>

namespace gemsight::preflight {

const CheckResult* PreflightReport::find(const std::string& id) const {
    for (const auto& check : checks) {
        if (check.id == id) {
            return &check;
        }
    }
    return nullptr;
}

nlohmann::ordered_json PreflightReport::to_json() const {
    nlohmann::ordered_json out;
    out["screen"] = to_string(screen);
    out["status"] = to_string(status());
    out["checked_at"] = checked_at;
    out["elapsed_ms"] = std::round(elapsed_ms * 10.0) / 10.0;
    auto listed = nlohmann::ordered_json::array();
    for (const auto& check : checks) {
        listed.push_back(check.to_json());
    }
    out["checks"] = std::move(listed);
    return out;
}

} // namespace gemsight::preflight
