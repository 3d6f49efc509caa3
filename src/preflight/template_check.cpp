// The selected essence's stat rows against the stat templates.
#include "preflight/template_check.hpp"

#include "scanner/reading_checks.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace gemsight::preflight {

namespace {

std::string_view outcome_text(recognition::WeighingOutcome outcome) {
    using recognition::WeighingOutcome;
    switch (outcome) {
    case WeighingOutcome::no_templates:
        return "no_templates";
    case WeighingOutcome::no_whole_label:
        return "partial_text";
    case WeighingOutcome::low_score:
        return "low_score";
    case WeighingOutcome::ambiguous:
        return "ambiguous";
    case WeighingOutcome::read_unsure:
        return "unsure";
    case WeighingOutcome::read:
        return "read";
    }
    return "read";
}

nlohmann::ordered_json profile_json(const std::optional<TemplateProfileFacts>& profile) {
    if (!profile) {
        return nullptr;
    }
    nlohmann::ordered_json json{{"name", profile->name}};
    json["client_width"] =
        profile->client_size ? nlohmann::ordered_json(profile->client_size->width) : nullptr;
    json["client_height"] =
        profile->client_size ? nlohmann::ordered_json(profile->client_size->height) : nullptr;
    return json;
}

} // namespace

CheckResult check_templates(core::ImageSource& logical, const layout::ResolutionProfile& profile,
                            const StatTemplates& templates, core::Size client_size) {
    CheckResult result;
    result.id = "templates";
    const std::array<core::Region, 3> rows{profile.STATS_0_ROI(), profile.STATS_1_ROI(),
                                           profile.STATS_2_ROI()};
    const double threshold = templates.matcher.profile().high_threshold;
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
            const auto weighing = templates.matcher.weigh(image);
            const auto reading = weighing.reading();
            const auto& named = reading ? reading : weighing.best_label;
            detail["best_stat"] = named ? nlohmann::ordered_json(*named) : nullptr;
            detail["score"] = weighing.reading_score();
            detail["outcome"] = outcome_text(weighing.outcome);
            if (reading && weighing.reading_score() >= threshold) {
                detail["state"] = "read";
                ++stats_read;
            } else {
                detail["state"] = "unmatched";
                ++unmatched;
            }
        }
        row_details.push_back(std::move(detail));
    }
    result.details = {{"threshold", threshold},
                      {"rows", std::move(row_details)},
                      {"template_profile", profile_json(templates.profile)},
                      {"client_width", client_size.width},
                      {"client_height", client_size.height}};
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
    const auto& made_at = templates.profile ? templates.profile->client_size : std::nullopt;
    if (made_at && *made_at != client_size) {
        result.status = CheckStatus::warn;
        result.reason = "profile_size_mismatch";
        result.message = {fmt::format("模板配置“{}”是在 {}x{} 的游戏窗口中制作的，现在游戏窗口是 {}x{}。",
                                      templates.profile->name, made_at->width, made_at->height,
                                      client_size.width, client_size.height),
                          fmt::format("The template profile \"{}\" was made at a {}x{} game window; the game "
                                      "window is {}x{} now.",
                                      templates.profile->name, made_at->width, made_at->height,
                                      client_size.width, client_size.height)};
        result.fix = {
            fmt::format("把游戏窗口改回 {}x{}，或在现在的大小下重新校准。", made_at->width, made_at->height),
            fmt::format("Set the game window back to {}x{}, or calibrate again at this size.", made_at->width,
                        made_at->height)};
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
