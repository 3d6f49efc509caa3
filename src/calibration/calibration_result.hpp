// What a calibration found and made: the templates it cut, each stat group with its label and the
// figures of its verification, and what it could not do, as the report and the tool's summary show it.
#pragma once

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>
#include <vector>

namespace gemsight::calibration {

// One template the calibration made, under its name below resources/templates/.
struct CalibratedTemplate {
    std::string name;   // a shipped template's file name, e.g. "attr_all.png" or "已锁定.png"
    std::string source; // what it was cut from: "scene", "button" or "stat_names"
    cv::Mat image;      // grey, at the 1080p logical scale
};

struct StatGroupResult {
    std::optional<std::string> stat_id; // the stat the group was labelled as, if any
    std::optional<std::string> stat_name;
    std::string text_read;
    double confidence = 0.0;
    int votes = 0;
    int crops = 0;
    int looks = 0; // pixel-alike clusters joined under this label
    // Verification against every template the profile leaves in use.
    double min_own_score = 0.0;
    double min_margin = 0.0;  // own score minus the best other template's, worst crop
    int crops_read_right = 0; // crops the stat recognizer over the new templates reads as this stat
    bool verified = false;
    std::string message; // why it is not used, in the player's words; empty when verified
    // The walk's look-alike clusters (their indices) joined in this group; the first one, the
    // largest, is the group's `crop_id`, its crop the one shown for the group.
    std::vector<int> look_ids;
    bool corrected = false; // the player set the label of one of its looks
};

struct ButtonResult {
    std::string button; // "lock" or "deprecate"
    bool began_on = false;
};

struct CalibrationResult {
    std::string screen = "essence";
    bool scene_cut = false;
    bool buttons_asked = false;
    std::vector<ButtonResult> buttons; // buttons whose both states were cut
    int button_clicks = 0;
    std::optional<bool> button_essence_as_it_began; // absent when no button was clicked
    int essences_walked = 0;
    int stat_crops = 0;
    std::vector<StatGroupResult> groups;
    std::vector<std::string> not_seen_yet; // stat names with no crop: their shipped templates stay
    std::vector<CalibratedTemplate> templates;
    std::optional<std::string> profile; // the profile saved, if any
    // Why the run ended before its end, or a step failed; empty when everything worked.
    std::vector<std::string> problems;
    bool completed = false;
    double seconds = 0.0;
};

// The summary without images: groups, labels, confidences, verification.
[[nodiscard]] nlohmann::ordered_json to_json(const CalibrationResult& result);

} // namespace gemsight::calibration
