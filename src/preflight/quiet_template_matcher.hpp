// Scores a region against a template recognizer's templates the way the recognizer does, but writes
// no log line: preflight runs every few seconds while the dashboard is open, and an empty panel or
// another screen would otherwise fill the log with low-score warnings.
#pragma once

#include "recognition/correlation_matcher.hpp"
#include "recognition/template_recognizer.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gemsight::preflight {

template <typename LabelT> struct QuietMatch {
    std::optional<LabelT> label; // the best template's label; none when no template fits the region
    double score = 0.0;          // its TM_CCOEFF_NORMED score
};

template <typename LabelT> class QuietTemplateMatcher {
public:
    // Keeps the recognizer (its templates and thresholds) and prepares each template once.
    explicit QuietTemplateMatcher(std::shared_ptr<const recognition::TemplateRecognizer<LabelT>> recognizer)
        : recognizer_(std::move(recognizer)) {
        for (const auto& [label, images] : recognizer_->templates()) {
            for (const cv::Mat& image : images) {
                entries_.push_back({label, std::make_shared<const recognition::PreparedTemplate>(image)});
            }
        }
    }

    [[nodiscard]] const recognition::RecognitionProfile<LabelT>& profile() const {
        return recognizer_->profile();
    }

    // The best label and score over every template that fits inside the region.
    [[nodiscard]] QuietMatch<LabelT> best(const cv::Mat& region_image) const {
        QuietMatch<LabelT> match{std::nullopt, 0.0};
        for (const auto& one : scores(region_image)) {
            if (!match.label || one.score > match.score) {
                match = one;
            }
        }
        return match;
    }

    // Each label's best score over its templates that fit inside the region, labels in the
    // recognizer's order; a label none of whose templates fits is left out.
    [[nodiscard]] std::vector<QuietMatch<LabelT>> scores(const cv::Mat& region_image) const {
        cv::Mat region = profile().preprocess_roi ? profile().preprocess_roi(region_image) : region_image;
        if (region.channels() > 1) {
            cv::Mat grey;
            cv::cvtColor(region, grey, cv::COLOR_BGR2GRAY);
            region = grey;
        }
        std::vector<QuietMatch<LabelT>> per_label;
        std::optional<recognition::PreparedRegion> prepared;
        for (const auto& entry : entries_) {
            const cv::Mat& templ = entry.prepared->image();
            if (region.empty() || templ.rows > region.rows || templ.cols > region.cols) {
                continue;
            }
            double score = 0.0;
            if (region.type() == CV_8UC1 && entry.prepared->is_grey8()) {
                if (!prepared) {
                    prepared.emplace(region);
                }
                score = prepared->best_score(*entry.prepared);
            } else {
                score = recognition::best_score_plain(region, templ);
            }
            auto same =
                std::find_if(per_label.begin(), per_label.end(),
                             [&entry](const QuietMatch<LabelT>& one) { return *one.label == entry.label; });
            if (same == per_label.end()) {
                per_label.push_back({entry.label, score});
            } else if (score > same->score) {
                same->score = score;
            }
        }
        return per_label;
    }

private:
    struct Entry {
        LabelT label;
        std::shared_ptr<const recognition::PreparedTemplate> prepared;
    };
    std::shared_ptr<const recognition::TemplateRecognizer<LabelT>> recognizer_;
    std::vector<Entry> entries_;
};

} // namespace gemsight::preflight
