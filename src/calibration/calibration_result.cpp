// The calibration's summary as JSON.
#include "calibration/calibration_result.hpp"

namespace gemsight::calibration {

nlohmann::ordered_json to_json(const CalibrationResult& result) {
    nlohmann::ordered_json out;
    out["screen"] = result.screen;
    out["completed"] = result.completed;
    out["scene_cut"] = result.scene_cut;
    out["buttons"] = nlohmann::ordered_json::object();
    out["buttons"]["asked"] = result.buttons_asked;
    out["buttons"]["calibrated"] = nlohmann::ordered_json::array();
    for (const ButtonResult& button : result.buttons) {
        out["buttons"]["calibrated"].push_back({{"button", button.button}, {"began_on", button.began_on}});
    }
    out["buttons"]["clicks"] = result.button_clicks;
    out["buttons"]["essence_as_it_began"] = result.button_essence_as_it_began
                                                ? nlohmann::ordered_json(*result.button_essence_as_it_began)
                                                : nullptr;
    out["essences_walked"] = result.essences_walked;
    out["stat_crops"] = result.stat_crops;
    out["groups"] = nlohmann::ordered_json::array();
    for (const StatGroupResult& group : result.groups) {
        nlohmann::ordered_json item;
        item["crop_id"] = group.look_ids.empty() ? nlohmann::ordered_json(nullptr)
                                                 : nlohmann::ordered_json(group.look_ids.front());
        item["stat_id"] = group.stat_id ? nlohmann::ordered_json(*group.stat_id) : nullptr;
        item["stat_name"] = group.stat_name ? nlohmann::ordered_json(*group.stat_name) : nullptr;
        item["text_read"] = group.text_read;
        item["confidence"] = group.confidence;
        item["votes"] = group.votes;
        item["crops"] = group.crops;
        item["looks"] = group.looks;
        item["look_ids"] = group.look_ids;
        item["corrected"] = group.corrected;
        item["verification"] = {{"verified", group.verified},
                                {"min_own_score", group.min_own_score},
                                {"min_margin", group.min_margin},
                                {"crops_read_right", group.crops_read_right}};
        if (!group.message.empty()) {
            item["message"] = group.message;
        }
        out["groups"].push_back(std::move(item));
    }
    out["not_seen_yet"] = result.not_seen_yet;
    out["templates"] = nlohmann::ordered_json::array();
    for (const CalibratedTemplate& calibrated : result.templates) {
        out["templates"].push_back({{"name", calibrated.name}, {"source", calibrated.source}});
    }
    out["profile"] = result.profile ? nlohmann::ordered_json(*result.profile) : nullptr;
    out["problems"] = result.problems;
    out["seconds"] = result.seconds;
    return out;
}

} // namespace gemsight::calibration
