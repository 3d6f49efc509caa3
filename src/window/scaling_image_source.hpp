// An image source in logical pixels over a source in physical pixels: captures are resized to the
// logical size the layouts and templates are made for.
#pragma once

#include "core/interfaces.hpp"
#include "window/resized_capture_cache.hpp"

#include <memory>

namespace gemsight::window {

class ScalingImageSource final : public core::ImageSource {
public:
    // Measures the wrapped source's client size once; a zero or negative size throws
    // std::invalid_argument, and errors of the wrapped source pass through.
    explicit ScalingImageSource(std::shared_ptr<core::ImageSource> source);

    [[nodiscard]] double scale_factor() const { return scale_factor_; }
    [[nodiscard]] core::Size logical_size() const { return logical_size_; }
    [[nodiscard]] core::Size physical_size() const { return physical_size_; }

    // Without a region: the whole client area resized to the logical size. With one: only the
    // physical rectangle that covers the region (clipped at the logical frame's edges) is captured
    // and resized, on the same pixel grid as the whole frame, so the pixels equal a crop of the
    // resized whole frame up to the resampling's own rounding.
    [[nodiscard]] cv::Mat
    screenshot(const std::optional<core::Region>& relative_region = std::nullopt) override;
    // The logical size of construction time, not measured again.
    [[nodiscard]] core::Size get_client_size() override { return logical_size_; }

    // One axis of the physical capture behind a logical span: logical [logical0, logical1) comes from
    // physical [physical0, physical1) at exactly the whole frame's ratio.
    struct CaptureSpan {
        int logical0 = 0;
        int logical1 = 0;
        int physical0 = 0;
        int physical1 = 0;
    };
    // The smallest span around logical [begin, end) whose ends fall on pixel boundaries of both grids,
    // widened by `margin_periods` whole grid periods on each side and kept inside the frame.
    [[nodiscard]] static CaptureSpan covering_span(int begin, int end, int logical_length,
                                                   int physical_length, int margin_periods);

private:
    [[nodiscard]] int interpolation() const;
    [[nodiscard]] cv::Mat resized(const cv::Rect& physical_rectangle, const cv::Mat& physical, cv::Size size);

    std::shared_ptr<core::ImageSource> source_;
    core::Size physical_size_;
    core::Size logical_size_;
    double scale_factor_ = 1.0;
    // Polls of a still screen capture the same regions' pixels again and again: their resize is reused.
    std::unique_ptr<ResizedCaptureCache> resizes_ = std::make_unique<ResizedCaptureCache>();
};

} // namespace gemsight::window
