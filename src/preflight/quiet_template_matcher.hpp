// Scores a region against a template recognizer's templates the way the recognizer does, but writes
// no log line: preflight runs every few seconds while the dashboard is open, and an empty panel or
// another screen would otherwise fill the log with low-score warnings.
#pragma once

#include "recognition/correlation_matcher.hpp"
#include "recognition/template_recognizer.hpp"

#include <opencv2/imgproc.hpp>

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
        cv::Mat region = profile().preprocess_roi ? profile().preprocess_roi(region_image) : region_image;
        if (region.channels() > 1) {
            cv::Mat grey;
            cv::cvtColor(region, grey, cv::COLOR_BGR2GRAY);
            region = grey;
        }
        QuietMatch<LabelT> match{std::nullopt, -1.0};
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
            if (score > match.score) {
                match = {entry.label, score};
            }
        }
        if (!match.label) {
            match.score = 0.0;
        }
        return match;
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
