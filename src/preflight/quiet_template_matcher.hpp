// Reads a region with a template recognizer's own weighing (its templates, thresholds, ink and margin
// rules), but writes no log line: preflight runs every few seconds while the dashboard is open, and an
// empty panel or another screen would otherwise fill the log with low-score warnings.
#pragma once

#include "recognition/template_recognizer.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gemsight::preflight {

template <typename LabelT> struct QuietMatch {
    std::optional<LabelT> label;
    double score = 0.0; // its TM_CCOEFF_NORMED score
};

template <typename LabelT> class QuietTemplateMatcher {
public:
    // Holds the recognizer; its templates are already prepared, so making a matcher costs nothing.
    explicit QuietTemplateMatcher(std::shared_ptr<const recognition::TemplateRecognizer<LabelT>> recognizer)
        : recognizer_(std::move(recognizer)) {}

    [[nodiscard]] const recognition::RecognitionProfile<LabelT>& profile() const {
        return recognizer_->profile();
    }
    [[nodiscard]] const std::shared_ptr<const recognition::TemplateRecognizer<LabelT>>& recognizer() const {
        return recognizer_;
    }

    // The region weighed exactly as recognition weighs it.
    [[nodiscard]] recognition::LabelWeighing<LabelT> weigh(const cv::Mat& region_image) const {
        return recognizer_->weigh(region_image);
    }

    // Each label's best score over its templates that fit inside the region, labels in the
    // recognizer's order; a label none of whose templates fits is left out.
    [[nodiscard]] std::vector<QuietMatch<LabelT>> scores(const cv::Mat& region_image) const {
        std::vector<QuietMatch<LabelT>> per_label;
        for (auto& one : weigh(region_image).scores) {
            per_label.push_back({std::move(one.label), one.score});
        }
        return per_label;
    }

private:
    std::shared_ptr<const recognition::TemplateRecognizer<LabelT>> recognizer_;
};

} // namespace gemsight::preflight
