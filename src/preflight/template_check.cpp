// The selected essence's stat rows against the stat templates.
#include "preflight/template_check.hpp"

#include "scanner/reading_checks.hpp"

#include <fmt/format.h>

#include <array>

namespace gemsight::preflight {

CheckResult check_templates(core::ImageSource& logical, const layout::ResolutionProfile& profile,
                            const QuietTemplateMatcher<std::string>& stat_matcher) {
    CheckResult result;
    result.id = "templates";
    const std::array<core::Region, 3> rows{profile.STATS_0_ROI(), profile.STATS_1_ROI(),
                                           profile.STATS_2_ROI()};
    const double threshold = stat_matcher.profile().high_threshold;
    auto row_details = nlohmann::ordered_json::array();
    int stats_read = 0;
    int unmatched = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const cv::Mat image = logical.screenshot(rows[row]);
        nlohmann::ordered_json detail{{"row", row}};
        // The same rule as a scan: only a plainly empty row holds no stat.
        if (scanner::is_plain_region(image, scanner::EMPTY_ROW_MAX_STDDEV)) {
            detail["state"] = "empty";
        } else {
            const auto match = stat_matcher.best(image);
            detail["best_stat"] = match.label ? nlohmann::ordered_json(*match.label) : nullptr;
            detail["score"] = match.score;
            if (match.label && match.score >= threshold) {
                detail["state"] = "read";
                ++stats_read;
            } else {
                detail["state"] = "unmatched";
                ++unmatched;
            }
        }
        row_details.push_back(std::move(detail));
    }
    result.details = {{"threshold", threshold}, {"rows", std::move(row_details)}};
    if (unmatched > 0) {
        result.status = CheckStatus::fail;
        result.reason = "text_mismatch";
        result.message = {
            fmt::format("选中基质有 {} 行属性文字与模板都对不上：游戏的文字和模板不一致。", unmatched),
            fmt::format("{} stat row(s) of the selected essence match no template: the game's text does not "
                        "match the templates.",
                        unmatched)};
        result.fix = {"运行校准，从你的游戏画面重新制作模板。",
                      "Calibrate: make the templates again from your game's own screen."};
        return result;
    }
    if (stats_read == 0) {
        result.status = CheckStatus::warn;
        result.reason = "no_essence_selected";
        result.message = {"右侧面板没有显示基质属性，无法检查模板。",
                          "The detail panel shows no essence stats, so the templates could not be checked."};
        result.fix = {"在游戏里选中一个基质。", "Select an essence in the game."};
        return result;
    }
    result.reason = "ok";
    result.message = {fmt::format("选中基质的 {} 行属性都能识别。", stats_read),
                      fmt::format("All {} stat row(s) of the selected essence read.", stats_read)};
    return result;
}

} // namespace gemsight::preflight
