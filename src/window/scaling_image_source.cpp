// Physical captures resized to logical pixels.
#include "window/scaling_image_source.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/logical_size.hpp"
#include "logging/logger.hpp"

#include <opencv2/imgproc.hpp>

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

cv::Mat ScalingImageSource::screenshot(const std::optional<core::Region>& relative_region) {
    cv::Mat frame = source_->screenshot();
    const cv::Size logical(logical_size_.width, logical_size_.height);
    if (frame.size() != logical) {
        // Averaging keeps thin text legible when shrinking; enlarging needs no more than bilinear.
        const int interpolation = scale_factor_ < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR;
        cv::Mat resized;
        cv::resize(frame, resized, logical, 0.0, 0.0, interpolation);
        frame = resized;
    }
    if (!relative_region) {
        return frame;
    }
    return core::InMemoryImageSource(frame).screenshot(relative_region);
}

} // namespace gemsight::window
