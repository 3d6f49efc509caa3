// Labelling, joining and verifying the stat-name groups of a calibration walk.
#include "calibration/stat_name_calibration.hpp"

#include "calibration/template_cuts.hpp"
#include "core/utf8_path.hpp"
#include "imaging/image_utils.hpp"
#include "logging/logger.hpp"
#include "recognition/correlation_matcher.hpp"
#include "recognition/tasks/factories.hpp"
#include "recognition/tasks/profiles.hpp"
#include "recognition/text_extent.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>

namespace gemsight::calibration {
namespace {

namespace tasks = recognition::tasks;

// One stat's crops, joined from every look-alike group labelled as it.
struct LabelledStat {
    std::string stat_id;
    std::string stat_name;
    std::vector<const CropGroup*> looks;
    std::vector<int> look_ids;
    recognition::ocr::StatLabel label; // of the look with the most crops
    int largest_look = 0;              // index into `looks`
    bool corrected = false;
    std::vector<cv::Mat> crops;
};

double score(const cv::Mat& crop, const cv::Mat& templ) {
    if (templ.empty() || templ.rows > crop.rows || templ.cols > crop.cols) {
        return 0.0;
    }
    return recognition::best_match_plain(crop, templ).score;
}

// Another stat's score on a crop as recognition weighs it: a match that leaves text of the row
// unmatched past its end (a shorter name that begins the row's name, 回响 in 回响·二重) is no
// candidate for that row, so it is no rival either.
// `whole_text` is null where the rule does not apply to the crop; `background` is then unused.
double rival_score(const cv::Mat& crop, const cv::Mat& templ, const recognition::InkExtentRule* whole_text,
                   int background) {
    if (templ.empty() || templ.rows > crop.rows || templ.cols > crop.cols) {
        return 0.0;
    }
    const recognition::MatchPeak peak = recognition::best_match_plain(crop, templ);
    if (whole_text != nullptr &&
        recognition::ink_right_of(crop, background, peak.location.x + templ.cols, *whole_text)) {
        return 0.0;
    }
    return peak.score;
}

// The template, cut from the first crop of one of the looks, whose worst score over all the stat's
// crops is highest.
cv::Mat representative_template(const LabelledStat& stat) {
    cv::Mat best;
    double best_worst = -std::numeric_limits<double>::infinity();
    for (const CropGroup* look : stat.looks) {
        const std::optional<cv::Mat> candidate = stat_name_template(look->crops.front());
        if (!candidate) {
            continue;
        }
        double worst = std::numeric_limits<double>::infinity();
        for (const cv::Mat& crop : stat.crops) {
            worst = std::min(worst, score(crop, *candidate));
        }
        if (worst > best_worst) {
            best_worst = worst;
            best = *candidate;
        }
    }
    return best;
}

std::string unknown_stat_message(const std::string& text) {
    return fmt::format("unknown stat '{}' — the game may have been updated", text);
}

} // namespace

std::vector<GroupLabel> label_crop_groups(const std::vector<CropGroup>& groups,
                                          const recognition::ocr::StatNameLabeller* labeller) {
    std::vector<GroupLabel> labels;
    labels.reserve(groups.size());
    for (const CropGroup& group : groups) {
        GroupLabel labelled;
        if (labeller != nullptr) {
            labelled.label = labeller->label(group.crops);
        }
        labelled.label.crops = static_cast<int>(group.crops.size());
        labels.push_back(std::move(labelled));
    }
    return labels;
}

StatNameCalibration calibrate_stat_names(const std::vector<CropGroup>& groups,
                                         const recognition::ocr::StatNameLabeller* labeller,
                                         const game_data::StaticGameData& static_game_data,
                                         const tasks::AttributeRecognizer& shipped,
                                         const std::filesystem::path& scratch_resource_dir) {
    return calibrate_stat_names(groups, label_crop_groups(groups, labeller), labeller != nullptr,
                                static_game_data, shipped, scratch_resource_dir);
}

StatNameCalibration calibrate_stat_names(const std::vector<CropGroup>& groups,
                                         const std::vector<GroupLabel>& labels, bool ocr_available,
                                         const game_data::StaticGameData& static_game_data,
                                         const tasks::AttributeRecognizer& shipped,
                                         const std::filesystem::path& scratch_resource_dir) {
    if (labels.size() != groups.size()) {
        throw std::invalid_argument("calibrate_stat_names needs one label per group");
    }
    const auto& log = logging::logger();
    std::map<std::string, std::string> id_of_name;
    for (const auto& stat : static_game_data.list_stats()) {
        id_of_name.emplace(stat.name, stat.stat_id);
    }

    StatNameCalibration out;
    std::vector<LabelledStat> stats; // in the order first met
    for (std::size_t index = 0; index < groups.size(); ++index) {
        const CropGroup& group = groups[index];
        const recognition::ocr::StatLabel& label = labels[index].label;
        const bool corrected = labels[index].corrected;
        const auto id = label.stat_name ? id_of_name.find(*label.stat_name) : id_of_name.end();
        if (id == id_of_name.end()) {
            StatGroupResult unknown{.text_read = label.text_read,
                                    .confidence = label.confidence,
                                    .votes = label.votes,
                                    .crops = label.crops,
                                    .looks = 1};
            unknown.look_ids = {static_cast<int>(index)};
            unknown.corrected = corrected;
            if (corrected) {
                unknown.message = "set aside by the player: the shipped templates stay";
            } else {
                unknown.message = !ocr_available
                                      ? std::string("no OCR in this build: the group cannot be named")
                                      : unknown_stat_message(label.text_read);
                log.warning("一组属性名（{} 个）无法对应到已知属性：{}", label.crops, unknown.message);
            }
            out.groups.push_back(std::move(unknown));
            continue;
        }
        auto known = std::find_if(stats.begin(), stats.end(),
                                  [&](const LabelledStat& stat) { return stat.stat_id == id->second; });
        if (known == stats.end()) {
            stats.push_back({.stat_id = id->second, .stat_name = id->first});
            known = std::prev(stats.end());
        }
        if (known->looks.empty() || label.crops > known->label.crops) {
            known->label = label;
            known->largest_look = static_cast<int>(known->looks.size());
        }
        known->corrected = known->corrected || corrected;
        known->looks.push_back(&group);
        known->look_ids.push_back(static_cast<int>(index));
        known->crops.insert(known->crops.end(), group.crops.begin(), group.crops.end());
    }

    // The templates the profile leaves in use: the new ones, and the shipped ones of stats not seen.
    std::map<std::string, cv::Mat> in_use;
    for (const auto& [stat_id, images] : shipped.templates()) {
        if (!images.empty()) {
            in_use[stat_id] = images.front();
        }
    }
    std::map<std::string, cv::Mat> made;
    for (const LabelledStat& stat : stats) {
        cv::Mat templ = representative_template(stat);
        if (!templ.empty()) {
            made[stat.stat_id] = templ;
            in_use[stat.stat_id] = templ;
        }
    }
    for (const auto& [stat_id, image] : in_use) {
        imaging::save_image(image, scratch_resource_dir / tasks::GENERATED_TEMPLATE_DIR /
                                       core::utf8_path(stat_id + ".png"));
    }
    const auto recognizer = std::make_shared<tasks::AttributeRecognizer>(
        "CalibrationCheck", tasks::build_attribute_profile(static_game_data, scratch_resource_dir));
    recognizer->load_templates();

    for (const LabelledStat& stat : stats) {
        StatGroupResult result{.stat_id = stat.stat_id,
                               .stat_name = stat.stat_name,
                               .text_read = stat.label.text_read,
                               .confidence = stat.label.confidence,
                               .votes = 0,
                               .crops = static_cast<int>(stat.crops.size()),
                               .looks = static_cast<int>(stat.looks.size())};
        result.votes = stat.label.votes;
        result.corrected = stat.corrected;
        // The largest look first: it stands for the group.
        result.look_ids = stat.look_ids;
        std::rotate(result.look_ids.begin(), result.look_ids.begin() + stat.largest_look,
                    result.look_ids.begin() + stat.largest_look + 1);
        const auto own = made.find(stat.stat_id);
        if (own == made.end()) {
            result.message = "no stat-name template could be cut from these crops";
            out.groups.push_back(std::move(result));
            continue;
        }
        result.min_own_score = std::numeric_limits<double>::infinity();
        result.min_margin = std::numeric_limits<double>::infinity();
        for (const cv::Mat& crop : stat.crops) {
            const double own_score = score(crop, own->second);
            // The whole-text rule and the crop's background, once for all its rivals.
            const auto& rule = recognizer->profile().whole_text;
            const recognition::InkExtentRule* whole_text = rule && crop.type() == CV_8UC1 ? &*rule : nullptr;
            const int background = whole_text != nullptr ? recognition::text_background(crop) : 0;
            double best_other = 0.0;
            for (const auto& [other_id, other] : in_use) {
                if (other_id != stat.stat_id) {
                    best_other = std::max(best_other, rival_score(crop, other, whole_text, background));
                }
            }
            result.min_own_score = std::min(result.min_own_score, own_score);
            result.min_margin = std::min(result.min_margin, own_score - best_other);
            const auto [read, read_score] = recognizer->recognize_roi(crop, recognition::NoMatchLog::debug);
            if (read == stat.stat_id && read_score >= recognizer->profile().high_threshold) {
                ++result.crops_read_right;
            }
        }
        result.verified = result.crops_read_right == result.crops &&
                          result.min_margin >= tasks::STAT_NAME_MARGIN &&
                          result.min_own_score >= recognizer->profile().high_threshold;
        if (result.verified) {
            out.templates.push_back(
                {.name = stat_template_name(stat.stat_id), .source = "stat_names", .image = own->second});
        } else {
            result.message =
                fmt::format("verification failed: {} of {} crops read as this stat, "
                            "worst own score {:.3f}, worst margin {:.3f}; the shipped template stays",
                            result.crops_read_right, result.crops, result.min_own_score, result.min_margin);
            log.warning("属性“{}”的新模板未通过验证：{}", stat.stat_name, result.message);
        }
        out.groups.push_back(std::move(result));
    }
    for (const auto& stat : static_game_data.list_stats()) {
        if (std::none_of(stats.begin(), stats.end(),
                         [&](const LabelledStat& seen) { return seen.stat_id == stat.stat_id; })) {
            out.not_seen_yet.push_back(stat.name);
        }
    }
    return out;
}

} // namespace gemsight::calibration
