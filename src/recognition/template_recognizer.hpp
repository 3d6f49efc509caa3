// Labels a screen region by normalised correlation against a fixed set of grey template images.
#pragma once

#include "core/utf8_path.hpp"
#include "imaging/image_utils.hpp"
#include "logging/logger.hpp"
#include "recognition/correlation_matcher.hpp"
#include "recognition/label_text.hpp"
#include "recognition/text_extent.hpp"

#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gemsight::recognition {

// An image-to-image step; an empty function is the identity.
using ImageTransform = std::function<cv::Mat(const cv::Mat&)>;

template <typename LabelT> struct TemplateDescriptor {
    std::filesystem::path path;
    LabelT label;
};

template <typename LabelT> struct RecognitionProfile {
    std::vector<TemplateDescriptor<LabelT>> templates;
    double high_threshold = 0.75; // at or above: accepted silently
    double low_threshold = 0.5;   // at or above: accepted with a warning
    // The best label must score at least this much above every other label it is weighed against;
    // two labels closer than this leave the region unreadable.
    double min_label_margin = 0.0;
    // When set, a label's match counts only if it accounts for the region's text: no ink beyond the
    // matched template's right edge. A shorter name matching the start of a longer one is no reading.
    std::optional<InkExtentRule> whole_text;
    ImageTransform preprocess_roi;
    ImageTransform preprocess_template;
};

// How a region that names no label is logged: a warning where a label was expected, a debug line
// where a blank region is a normal sight (an essence's unused stat row).
enum class NoMatchLog { warning, debug };

// (label or absent, best correlation score).
template <typename LabelT> using Recognition = std::pair<std::optional<LabelT>, double>;

template <typename LabelT> [[nodiscard]] std::string describe(const RecognitionProfile<LabelT>& profile) {
    std::string templates;
    for (const auto& descriptor : profile.templates) {
        if (!templates.empty()) {
            templates += ", ";
        }
        templates += fmt::format("TemplateDescriptor(path={}, label={})", core::utf8_text(descriptor.path),
                                 label_text(descriptor.label));
    }
    return fmt::format("RecognitionProfile(templates=[{}], high_threshold={}, low_threshold={}, "
                       "preprocess_roi={}, preprocess_template={})",
                       templates, profile.high_threshold, profile.low_threshold,
                       profile.preprocess_roi ? "custom" : "identity",
                       profile.preprocess_template ? "custom" : "identity");
}

// How weighing a region against every label ends.
enum class WeighingOutcome {
    no_templates,   // the recognizer has no template at all
    no_whole_label, // no label's match accounts for the region's text (or none fitted)
    low_score,      // the best whole label scores below the low threshold
    ambiguous,      // another label scores within the margin of the best whole one
    read_unsure,    // read, with a score between the low and the high threshold
    read,           // read at or above the high threshold
};

// Everything weighing a region finds: each label's best score, and the reading the rules give.
template <typename LabelT> struct LabelWeighing {
    struct LabelScore {
        LabelT label;
        double score = 0.0;
    };
    struct OversizedTemplate {
        LabelT label;
        cv::Size size;
    };

    WeighingOutcome outcome = WeighingOutcome::no_templates;
    // Each label with a template that fits the region: its best score, labels in the recognizer's order.
    std::vector<LabelScore> scores;
    std::optional<LabelT> best_label; // the best score's label, whole or not
    double best_score = -1.0;
    // The best label whose match accounts for the region's text, its score and the best rival's.
    std::optional<LabelT> whole_label;
    double whole_score = -1.0;
    double runner_up = -1.0;
    // The best-scoring label matched only the start of the region's text.
    bool partial_text = false;
    cv::Size region_size;
    std::vector<OversizedTemplate> oversized; // templates larger than the region, left out

    // The label recognition reads (at or above the low threshold, whole and clear of its rivals).
    [[nodiscard]] std::optional<LabelT> reading() const {
        return outcome == WeighingOutcome::read || outcome == WeighingOutcome::read_unsure ? whole_label
                                                                                           : std::nullopt;
    }
    // The score recognize_roi reports with its reading (or with the lack of one).
    [[nodiscard]] double reading_score() const {
        return outcome == WeighingOutcome::ambiguous || reading() ? whole_score : best_score;
    }
};

template <typename LabelT> class TemplateRecognizer {
public:
    using Label = LabelT;

    TemplateRecognizer(std::string name, RecognitionProfile<LabelT> profile)
        : name_(std::move(name)), profile_(std::move(profile)) {
        logging::logger()
            .opt({.lazy = true})
            .debug(
                "Created {} with profile: {}", [this] { return text(); },
                [this] { return describe(profile_); });
    }

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const RecognitionProfile<LabelT>& profile() const { return profile_; }
    // "[{name}]", the prefix of every log line this recognizer writes.
    [[nodiscard]] std::string text() const { return "[" + name_ + "]"; }

    // Loaded grey templates per label, labels in first-added order.
    [[nodiscard]] const std::vector<std::pair<LabelT, std::vector<cv::Mat>>>& templates() const {
        return templates_;
    }

    // A template that cannot be loaded is logged and skipped; loading as a whole never fails.
    void load_templates() {
        const auto& log = logging::logger();
        log.debug("{} 正在加载 {} 个模板...", text(), profile_.templates.size());
        for (const auto& descriptor : profile_.templates) {
            try {
                cv::Mat image = imaging::load_image(descriptor.path, cv::IMREAD_GRAYSCALE);
                if (profile_.preprocess_template) {
                    image = profile_.preprocess_template(image);
                }
                const std::size_t index = list_for(descriptor.label);
                prepared_[index].push_back(std::make_shared<const PreparedTemplate>(image));
                templates_[index].second.push_back(std::move(image));
            } catch (const std::exception& e) {
                log.error("{} 加载模板图像失败 {}: {}", text(), core::utf8_text(descriptor.path), e.what());
            }
        }
    }

    // Weighs the region against every label by the rules of recognize_roi, and writes nothing to the
    // log: recognize_roi is this weighing plus its log lines, so whoever only looks (preflight, a bug
    // report) reads a region exactly as recognition does.
    [[nodiscard]] LabelWeighing<LabelT> weigh(const cv::Mat& roi_image) const {
        LabelWeighing<LabelT> weighing;
        if (templates_.empty()) {
            weighing.best_score = 0.0;
            return weighing;
        }
        cv::Mat roi = profile_.preprocess_roi ? profile_.preprocess_roi(roi_image) : roi_image;
        if (roi.channels() > 1) {
            cv::Mat grey;
            cv::cvtColor(roi, grey, cv::COLOR_BGR2GRAY);
            roi = grey;
        }
        weighing.region_size = roi.size();

        // Every template is scored against the same region, so the region's transform and sums are
        // made once (on the first template that fits) and shared.
        std::optional<PreparedRegion> region;
        // Per label, its best template's score and where that match ends on the right.
        struct LabelPeak {
            double score = -1.0;
            int right_edge = 0;
        };
        std::vector<LabelPeak> peaks(templates_.size());
        for (std::size_t index = 0; index < templates_.size(); ++index) {
            const auto& [label, images] = templates_[index];
            for (std::size_t position = 0; position < images.size(); ++position) {
                const cv::Mat& templ = images[position];
                if (templ.rows > roi.rows || templ.cols > roi.cols) {
                    weighing.oversized.push_back({label, templ.size()});
                    continue;
                }
                MatchPeak peak;
                if (roi.type() == CV_8UC1) {
                    if (!region) {
                        region.emplace(roi);
                    }
                    peak = region->best_match(*prepared_[index][position]);
                } else {
                    peak = best_match_plain(roi, templ);
                }
                if (peak.score > peaks[index].score) {
                    peaks[index] = {.score = peak.score, .right_edge = peak.location.x + templ.cols};
                }
            }
            // A label none of whose templates fitted keeps the initial -1 and is left out.
            if (peaks[index].score > -1.0) {
                weighing.scores.push_back({label, peaks[index].score});
            }
        }
        // The best label overall, and the best and runner-up among those whose match accounts for the
        // text (all of them without the whole-text rule). Labels are weighed from the best score down,
        // and the ink beyond a match is looked at only while it can still change the reading: until
        // the best whole label is found, then for rivals within the margin of it.
        std::vector<std::size_t> order(peaks.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&peaks](std::size_t a, std::size_t b) { return peaks[a].score > peaks[b].score; });
        const bool check_ink = profile_.whole_text && roi.type() == CV_8UC1;
        std::optional<int> background;
        const auto is_whole = [&](const LabelPeak& peak) {
            if (!check_ink || peak.score < profile_.low_threshold) {
                return true;
            }
            if (!background) {
                background = text_background(roi);
            }
            return !ink_right_of(roi, *background, peak.right_edge, *profile_.whole_text);
        };
        weighing.best_score = order.empty() ? -1.0 : peaks[order.front()].score;
        if (weighing.best_score > -1.0) {
            weighing.best_label = templates_[order.front()].first;
        }
        std::optional<std::size_t> best_whole;
        for (const std::size_t index : order) {
            const LabelPeak& peak = peaks[index];
            if (best_whole && peak.score < peaks[*best_whole].score - profile_.min_label_margin) {
                weighing.runner_up = std::max(weighing.runner_up, peak.score);
                break;
            }
            if (!is_whole(peak)) {
                continue;
            }
            if (best_whole) {
                weighing.runner_up = std::max(weighing.runner_up, peak.score);
                break;
            }
            best_whole = index;
        }
        weighing.partial_text = weighing.best_label && (!best_whole || *best_whole != order.front());
        if (!best_whole) {
            weighing.outcome = WeighingOutcome::no_whole_label;
            return weighing;
        }
        weighing.whole_label = templates_[*best_whole].first;
        weighing.whole_score = peaks[*best_whole].score;
        if (weighing.whole_score < profile_.low_threshold) {
            weighing.outcome = WeighingOutcome::low_score;
        } else if (weighing.whole_score - weighing.runner_up < profile_.min_label_margin) {
            weighing.outcome = WeighingOutcome::ambiguous;
        } else {
            weighing.outcome = weighing.whole_score < profile_.high_threshold ? WeighingOutcome::read_unsure
                                                                              : WeighingOutcome::read;
        }
        return weighing;
    }

    [[nodiscard]] Recognition<LabelT> recognize_roi(const cv::Mat& roi_image,
                                                    NoMatchLog no_match = NoMatchLog::warning) const {
        const LabelWeighing<LabelT> weighing = weigh(roi_image);
        const auto& log = logging::logger();
        for (const auto& [label, size] : weighing.oversized) {
            log.warning("{} 标签 '{}' 的 ROI 图像小于模板: ROI 尺寸=({}, {}), 模板尺寸=({}, {})", text(),
                        label_text(label), weighing.region_size.width, weighing.region_size.height,
                        size.width, size.height);
        }
        const auto best_text = weighing.best_label ? label_text(*weighing.best_label) : NO_LABEL_TEXT;
        if (weighing.partial_text) {
            log.warning("{} 最佳匹配={} 分数={:.3f} 只匹配了区域中文字的一部分", text(), best_text,
                        weighing.best_score);
        }
        switch (weighing.outcome) {
        case WeighingOutcome::no_templates:
            return {std::nullopt, 0.0};
        case WeighingOutcome::no_whole_label:
            return {std::nullopt, weighing.best_score};
        case WeighingOutcome::low_score: {
            const auto level =
                no_match == NoMatchLog::debug ? logging::LogLevel::DEBUG : logging::LogLevel::WARNING;
            log.log(level, "{} 匹配分数很低: 最佳匹配={} 分数={:.3f}", text(), best_text,
                    weighing.best_score);
            return {std::nullopt, weighing.best_score};
        }
        case WeighingOutcome::ambiguous:
            log.warning("{} 匹配不明确: 最佳匹配={} 分数={:.3f}, 次佳分数={:.3f}", text(),
                        label_text(*weighing.whole_label), weighing.whole_score, weighing.runner_up);
            return {std::nullopt, weighing.whole_score};
        case WeighingOutcome::read_unsure:
            log.warning("{} 匹配分数较低: 最佳匹配={} 分数={:.3f}", text(), label_text(*weighing.whole_label),
                        weighing.whole_score);
            break;
        case WeighingOutcome::read:
            break;
        }
        return {weighing.whole_label, weighing.whole_score};
    }

    [[nodiscard]] std::pair<LabelT, double> recognize_roi_fallback(const cv::Mat& roi_image,
                                                                   const LabelT& fallback_label) const {
        auto [label, score] = recognize_roi(roi_image);
        return {label ? std::move(*label) : fallback_label, score};
    }

private:
    // Index of the label's list, created on first use.
    std::size_t list_for(const LabelT& label) {
        for (std::size_t index = 0; index < templates_.size(); ++index) {
            if (templates_[index].first == label) {
                return index;
            }
        }
        templates_.emplace_back(label, std::vector<cv::Mat>{});
        prepared_.emplace_back();
        return templates_.size() - 1;
    }

    std::string name_;
    RecognitionProfile<LabelT> profile_;
    std::vector<std::pair<LabelT, std::vector<cv::Mat>>> templates_;
    // Matching data of each template, shaped like templates_.
    std::vector<std::vector<std::shared_ptr<const PreparedTemplate>>> prepared_;
};

} // namespace gemsight::recognition
