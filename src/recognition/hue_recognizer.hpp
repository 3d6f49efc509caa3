// Names the dominant hue of a region by its distance on the hue circle to a few target colours.
#pragma once

#include "logging/logger.hpp"
#include "recognition/label_text.hpp"

#include <fmt/format.h>
#include <opencv2/core.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gemsight::recognition {

// (b, g, r); each channel 0..255.
using Bgr = std::array<int, 3>;
// (h, s, v) on OpenCV's 8-bit scale: h 0..179 is half the angle, s and v 0..255.
using Hsv = std::array<int, 3>;

// Fractional channels (a mean colour) are truncated toward zero before conversion.
[[nodiscard]] Hsv bgr_to_hsv(const std::array<double, 3>& bgr);
[[nodiscard]] Hsv bgr_to_hsv(const Bgr& bgr);
[[nodiscard]] constexpr double hsv_to_hue_deg(int h) {
    return h * 2.0;
}
// Shortest way round the circle, 0..180.
[[nodiscard]] double hue_distance_deg(double a, double b);

template <typename LabelT> struct ColorDescriptor {
    LabelT label;
    Bgr bgr;
};

template <typename LabelT> struct HueRecognitionProfile {
    std::vector<ColorDescriptor<LabelT>> descriptors;
    double hue_threshold_deg = 15.0;
    int min_saturation = 50;
};

template <typename LabelT> class HueRecognizer {
public:
    using Label = LabelT;

    // Never fails: a questionable profile only gets warnings and is used as it is.
    HueRecognizer(std::string name, HueRecognitionProfile<LabelT> profile)
        : name_(std::move(name)), profile_(std::move(profile)) {
        const auto& log = logging::logger();
        const double min_distance = 2.0 * profile_.hue_threshold_deg;
        for (const auto& descriptor : profile_.descriptors) {
            const Hsv hsv = bgr_to_hsv(descriptor.bgr);
            if (hsv[1] < profile_.min_saturation) {
                log.warning("{} Descriptor '{}' color ({}, {}, {}) has low saturation ({} < {})", text(),
                            label_text(descriptor.label), descriptor.bgr[0], descriptor.bgr[1],
                            descriptor.bgr[2], hsv[1], profile_.min_saturation);
            }
            target_hues_.emplace_back(descriptor.label, hsv_to_hue_deg(hsv[0]));
        }
        for (std::size_t i = 0; i < target_hues_.size(); ++i) {
            for (std::size_t j = i + 1; j < target_hues_.size(); ++j) {
                const auto& [label1, hue1] = target_hues_[i];
                const auto& [label2, hue2] = target_hues_[j];
                const double distance = hue_distance_deg(hue1, hue2);
                if (distance < min_distance) {
                    log.warning("{} Target colors for '{}' ({:.1f}°) and '{}' ({:.1f}°) are too close "
                                "(dist={:.1f}° < min={:.1f}°)",
                                text(), label_text(label1), hue1, label_text(label2), hue2, distance,
                                min_distance);
                }
            }
        }
    }

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const HueRecognitionProfile<LabelT>& profile() const { return profile_; }
    [[nodiscard]] std::string text() const { return "[" + name_ + "]"; }
    [[nodiscard]] const std::vector<std::pair<LabelT, double>>& target_hues() const { return target_hues_; }

    // Judges the arithmetic mean colour of the whole region; every pixel counts equally.
    [[nodiscard]] std::pair<std::optional<LabelT>, double> recognize_roi(const cv::Mat& roi_image) const {
        if (target_hues_.empty() || roi_image.empty()) {
            return {std::nullopt, 0.0};
        }
        const cv::Scalar mean = cv::mean(roi_image);
        // A grey region has no hue; read it as equal channels.
        const std::array<double, 3> bgr = roi_image.channels() == 1 ? std::array{mean[0], mean[0], mean[0]}
                                                                    : std::array{mean[0], mean[1], mean[2]};
        const Hsv hsv = bgr_to_hsv(bgr);
        if (hsv[1] < profile_.min_saturation) {
            logging::logger().trace("{} ROI saturation too low ({} < {})", text(), hsv[1],
                                    profile_.min_saturation);
            return {std::nullopt, 0.0};
        }
        const double hue = hsv_to_hue_deg(hsv[0]);
        double best_distance = 360.0;
        const LabelT* best_label = nullptr;
        for (const auto& [label, target] : target_hues_) {
            const double distance = hue_distance_deg(hue, target);
            if (distance < best_distance) {
                best_distance = distance;
                best_label = &label;
            }
        }
        const double score = 1.0 - best_distance / 180.0;
        if (best_label != nullptr && best_distance <= profile_.hue_threshold_deg) {
            return {*best_label, score};
        }
        return {std::nullopt, score};
    }

    [[nodiscard]] std::pair<LabelT, double> recognize_roi_fallback(const cv::Mat& roi_image,
                                                                   const LabelT& fallback_label) const {
        auto [label, score] = recognize_roi(roi_image);
        return {label ? std::move(*label) : fallback_label, score};
    }

private:
    std::string name_;
    HueRecognitionProfile<LabelT> profile_;
    std::vector<std::pair<LabelT, double>> target_hues_;
};

} // namespace gemsight::recognition
