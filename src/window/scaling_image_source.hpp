// An image source in logical pixels over a source in physical pixels: captures are resized to the
// logical size the layouts and templates are made for.
#pragma once

#include "core/interfaces.hpp"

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

    // Always captures and resizes the whole client area, then cuts the region from the logical
    // frame (a view, clipped at the frame's edges).
    [[nodiscard]] cv::Mat
    screenshot(const std::optional<core::Region>& relative_region = std::nullopt) override;
    // The logical size of construction time, not measured again.
    [[nodiscard]] core::Size get_client_size() override { return logical_size_; }

private:
    std::shared_ptr<core::ImageSource> source_;
    core::Size physical_size_;
    core::Size logical_size_;
    double scale_factor_ = 1.0;
};

} // namespace gemsight::window
