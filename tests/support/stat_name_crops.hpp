// Stat-name crops of the simulated game, cut where recognition cuts them, with the name the game drew:
// the ground truth for measuring and testing how well text reading names stats.
#pragma once

#include "core/point.hpp"
#include "recognition/ocr/stat_name_labeller.hpp"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gemsight::testing {

struct StatNameCrop {
    cv::Mat crop;      // BGR, logical pixels, the layout's stat row region
    std::string truth; // the name the game drew in that row
    bool known = true; // false: a name the data set does not have (as after a game update)
    int row = 0;
};

struct StatNameCropOptions {
    std::filesystem::path skin; // empty: the game's own look
    core::Size window_size{1920, 1080};
    int essences = 60;
    std::uint64_t seed = 29;
    double unknown_stat_share = 0.0;
};

// Every stat row holding a stat, of every essence of a generated inventory, each essence rendered
// selected at the window size, scaled to the logical size as a scan scales it and cut at the layout's
// STATS_k_ROI.
[[nodiscard]] std::vector<StatNameCrop> cut_stat_name_crops(const StatNameCropOptions& options);

// How crops were labelled against what the game drew. A crop of a name the data set lacks is right
// when it is named nothing, and wrong when it is named anything.
struct LabelTally {
    int right = 0;
    int wrong = 0;
    int unknown = 0;
    void add(const std::optional<std::string>& label, const StatNameCrop& crop);
    [[nodiscard]] int total() const { return right + wrong + unknown; }
};

struct LabellingFigures {
    int crops = 0;
    int distinct = 0;                  // crops with different pixels: each is read once
    double read_ms_total = 0.0;        // reading and matching the distinct crops
    LabelTally per_crop;               // every crop on its own, before any vote
    LabelTally per_distinct;           // each distinct crop once
    LabelTally per_group;              // one group per drawn name, after the vote
    std::vector<std::string> mistakes; // "drawn -> read (named)", before and after voting
};

// Labels every crop (identical crops read once), then groups the crops by the name drawn, as a
// calibration groups identical stat names, and lets each group vote.
[[nodiscard]] LabellingFigures measure_labelling(const recognition::ocr::StatNameLabeller& labeller,
                                                 const std::vector<StatNameCrop>& crops);

} // namespace gemsight::testing
