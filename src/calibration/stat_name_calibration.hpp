// Turns the stat-name crops of a walk into stat templates: each look-alike group is labelled by OCR,
// groups of one stat are joined, the crop that stands best for all of them becomes the template, and
// every crop must then read as its own stat, clearly, and as no other.
#pragma once

#include "calibration/calibration_result.hpp"
#include "calibration/stat_crop_groups.hpp"
#include "game_data/static_game_data.hpp"
#include "recognition/ocr/stat_name_labeller.hpp"
#include "recognition/tasks/recognizers.hpp"

#include <filesystem>
#include <vector>

namespace gemsight::calibration {

struct StatNameCalibration {
    std::vector<StatGroupResult> groups;
    std::vector<CalibratedTemplate> templates; // of the verified groups only
    std::vector<std::string> not_seen_yet;     // stat names, data order
};

// A look-alike group's label: what OCR read, or what the player set.
struct GroupLabel {
    recognition::ocr::StatLabel label;
    bool corrected = false;
};

// Reads every group (`labeller` may be null: every group is then unnamed).
[[nodiscard]] std::vector<GroupLabel> label_crop_groups(const std::vector<CropGroup>& groups,
                                                        const recognition::ocr::StatNameLabeller* labeller);

// `labeller` may be null (no OCR in this build): every group is then left unlabelled. `shipped` gives
// the templates of stats the walk never met; `scratch_resource_dir` is a folder the verification may
// write a template tree into.
[[nodiscard]] StatNameCalibration calibrate_stat_names(const std::vector<CropGroup>& groups,
                                                       const recognition::ocr::StatNameLabeller* labeller,
                                                       const game_data::StaticGameData& static_game_data,
                                                       const recognition::tasks::AttributeRecognizer& shipped,
                                                       const std::filesystem::path& scratch_resource_dir);

// The same over labels given per group (`labels[i]` names `groups[i]`), as a calibration the player
// corrected uses; `ocr_available` says whether unnamed groups were read at all.
[[nodiscard]] StatNameCalibration calibrate_stat_names(const std::vector<CropGroup>& groups,
                                                       const std::vector<GroupLabel>& labels,
                                                       bool ocr_available,
                                                       const game_data::StaticGameData& static_game_data,
                                                       const recognition::tasks::AttributeRecognizer& shipped,
                                                       const std::filesystem::path& scratch_resource_dir);

} // namespace gemsight::calibration
