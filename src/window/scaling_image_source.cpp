// Physical captures resized to logical pixels.
#include "window/scaling_image_source.hpp"

#include "layout/logical_size.hpp"
#include "logging/logger.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <numeric>

namespace gemsight::window {

ScalingImageSource::ScalingImageSource(std::shared_ptr<core::ImageSource> source)
    : source_(std::move(source)) {
    physical_size_ = source_->get_client_size();
    const layout::LogicalSize logical =
        layout::compute_logical_size(physical_size_.width, physical_size_.height);
    logical_size_ = {logical.width, logical.height};
    scale_factor_ = logical.scale_factor;
    logging::logger().debug("ScalingImageSource: physical={}x{} -> logical={}x{} (scale={:.4f})",
                            physical_size_.width, physical_size_.height, logical_size_.width,
                            logical_size_.height, scale_factor_);
}

int ScalingImageSource::interpolation() const {
    // Averaging keeps thin text legible when shrinking; enlarging needs no more than bilinear.
    return scale_factor_ < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR;
}

ScalingImageSource::CaptureSpan ScalingImageSource::covering_span(int begin, int end, int logical_length,
                                                                  int physical_length, int margin_periods) {
    // The two grids share a pixel boundary every `logical_period` logical (`physical_period` physical)
    // pixels; a span between shared boundaries resizes with the very ratio of the whole frame.
    const int common = std::gcd(logical_length, physical_length);
    const int logical_period = logical_length / common;
    const int physical_period = physical_length / common;
    const int first = std::max(begin / logical_period - margin_periods, 0);
    const int last = std::min((end + logical_period - 1) / logical_period + margin_periods, common);
    return {first * logical_period, last * logical_period, first * physical_period, last * physical_period};
}

cv::Mat ScalingImageSource::screenshot(const std::optional<core::Region>& relative_region) {
    const cv::Size logical(logical_size_.width, logical_size_.height);
    if (!relative_region) {
        cv::Mat frame = source_->screenshot();
        if (frame.size() != logical) {
            // Whole frames are captured once per reading, not polled: nothing to reuse.
            cv::Mat whole;
            cv::resize(frame, whole, logical, 0.0, 0.0, interpolation());
            frame = whole;
        }
        return frame;
    }
    // The part of the region inside the logical frame, as a crop of the whole frame would give it.
    const int x0 = std::clamp(relative_region->x0(), 0, logical.width);
    const int y0 = std::clamp(relative_region->y0(), 0, logical.height);
    const int x1 = std::clamp(relative_region->x1(), x0, logical.width);
    const int y1 = std::clamp(relative_region->y1(), y0, logical.height);
    if (x1 == x0 || y1 == y0) {
        return cv::Mat(y1 - y0, x1 - x0, CV_8UC3);
    }
    if (physical_size_ == logical_size_) {
        return source_->screenshot(core::Region{{x0, y0}, {x1, y1}});
    }
    // Bilinear samples reach one source pixel past a span's ends: one grid period of margin covers it.
    const int margin_periods = interpolation() == cv::INTER_LINEAR ? 1 : 0;
    const CaptureSpan columns = covering_span(x0, x1, logical.width, physical_size_.width, margin_periods);
    const CaptureSpan rows = covering_span(y0, y1, logical.height, physical_size_.height, margin_periods);
    const cv::Mat physical = source_->screenshot(
        core::Region{{columns.physical0, rows.physical0}, {columns.physical1, rows.physical1}});
    const cv::Mat span =
        resized(cv::Rect(columns.physical0, rows.physical0, columns.physical1 - columns.physical0,
                         rows.physical1 - rows.physical0),
                physical, cv::Size(columns.logical1 - columns.logical0, rows.logical1 - rows.logical0));
    return span(cv::Range(y0 - rows.logical0, y1 - rows.logical0),
                cv::Range(x0 - columns.logical0, x1 - columns.logical0));
}

cv::Mat ScalingImageSource::resized(const cv::Rect& physical_rectangle, const cv::Mat& physical,
                                    cv::Size size) {
    return resizes_->resized(physical_rectangle, physical, [&](const cv::Mat& pixels) {
        cv::Mat out;
        cv::resize(pixels, out, size, 0.0, 0.0, interpolation());
        return out;
    });
}

} // namespace gemsight::window
