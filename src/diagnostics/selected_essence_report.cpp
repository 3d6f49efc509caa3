// The selected essence's recognition, laid out score by score.
#include "diagnostics/selected_essence_report.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "preflight/quiet_template_matcher.hpp"
#include "recognition/label_text.hpp"
#include "scanner/reading_checks.hpp"
#include "scanner/recognition_pass.hpp"
#include "window/scaling_image_source.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace gemsight::diagnostics {
namespace {

using nlohmann::ordered_json;

template <typename LabelT> ordered_json label_json(const std::optional<LabelT>& label) {
    return label ? ordered_json(std::string(recognition::label_text(*label))) : ordered_json(nullptr);
}

// Every label's best score in the region, best first.
template <typename LabelT>
ordered_json all_scores(const std::shared_ptr<const recognition::TemplateRecognizer<LabelT>>& recognizer,
                        const cv::Mat& region) {
    const preflight::QuietTemplateMatcher<LabelT> matcher(recognizer);
    auto scores = matcher.scores(region);
    std::stable_sort(scores.begin(), scores.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    ordered_json out = ordered_json::array();
    for (const auto& one : scores) {
        out.push_back({{"label", label_json(one.label)}, {"score", one.score}});
    }
    return out;
}

template <typename LabelT>
ordered_json thresholds(const std::shared_ptr<const recognition::TemplateRecognizer<LabelT>>& recognizer) {
    const auto& profile = recognizer->profile();
    return {{"high", profile.high_threshold},
            {"low", profile.low_threshold},
            {"min_label_margin", profile.min_label_margin}};
}

std::string_view part_text(scanner::UnreadableReading::Part part) {
    switch (part) {
    case scanner::UnreadableReading::Part::stat:
        return "stat";
    case scanner::UnreadableReading::Part::level:
        return "level";
    case scanner::UnreadableReading::Part::rarity:
        return "rarity";
    }
    return "stat";
}

ordered_json reading_json(const scanner::EssenceData& data) {
    ordered_json stats = ordered_json::array();
    ordered_json levels = ordered_json::array();
    for (std::size_t row = 0; row < data.stats.size(); ++row) {
        stats.push_back(data.stats[row] ? ordered_json(*data.stats[row]) : ordered_json(nullptr));
        levels.push_back(data.levels[row] ? ordered_json(*data.levels[row]) : ordered_json(nullptr));
    }
    ordered_json reading{{"stats", std::move(stats)},
                         {"levels", std::move(levels)},
                         {"rarity", core::to_string(data.rarity)},
                         {"deprecate_button", core::to_string(data.abandon_label)},
                         {"lock_button", core::to_string(data.lock_label)}};
    const auto unreadable = scanner::find_unreadable(data);
    reading["unreadable"] = unreadable ? ordered_json{{"part", part_text(unreadable->part)},
                                                      {"row", unreadable->row},
                                                      {"best_score", unreadable->best_score},
                                                      {"text", unreadable->describe()}}
                                       : ordered_json(nullptr);
    return reading;
}

} // namespace

ordered_json describe_selected_essence(const cv::Mat& capture, const scanner::ScannerContext& ctx) {
    auto scaling =
        std::make_shared<window::ScalingImageSource>(std::make_shared<core::InMemoryImageSource>(capture));
    const core::Size logical = scaling->logical_size();
    const auto profile = layout::build_resolution_profile(logical.width, logical.height);
    core::InMemoryImageSource frame(scaling->screenshot());

    ordered_json out;
    out["capture_size"] = {capture.cols, capture.rows};
    out["logical_size"] = {logical.width, logical.height};
    out["scene"] = {
        {"thresholds", thresholds(ctx.ui_scene_recognizer)},
        {"scores", all_scores(ctx.ui_scene_recognizer, frame.screenshot(profile->ESSENCE_UI_ROI()))}};

    const std::array<core::Region, 3> rows{profile->STATS_0_ROI(), profile->STATS_1_ROI(),
                                           profile->STATS_2_ROI()};
    ordered_json stat_rows = ordered_json::array();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const cv::Mat image = frame.screenshot(rows[row]);
        stat_rows.push_back({{"row", row},
                             {"blank", scanner::is_plain_region(image, scanner::EMPTY_ROW_MAX_STDDEV)},
                             {"scores", all_scores(ctx.attr_recognizer, image)}});
    }
    out["stat_rows"] = {{"thresholds", thresholds(ctx.attr_recognizer)}, {"rows", std::move(stat_rows)}};
    out["lock_button"] = {
        {"thresholds", thresholds(ctx.lock_status_recognizer)},
        {"scores", all_scores(ctx.lock_status_recognizer, frame.screenshot(profile->LOCK_BUTTON_ROI()))}};
    out["deprecate_button"] = {{"thresholds", thresholds(ctx.abandon_status_recognizer)},
                               {"scores", all_scores(ctx.abandon_status_recognizer,
                                                     frame.screenshot(profile->DEPRECATE_BUTTON_ROI()))}};
    const auto [rarity, rarity_score] =
        ctx.rarity_recognizer->recognize_roi(frame.screenshot(profile->RARITY_ROI()));
    out["rarity_mark"] = {{"label", label_json(rarity)}, {"score", rarity_score}};
    // The reading a scan takes from this capture, with the same rules.
    out["reading"] = reading_json(scanner::recognize_essence(frame, ctx, *profile));
    return out;
}

} // namespace gemsight::diagnostics
