// An image source that answers from one region captured earlier, so a reading uses exactly the
// pixels a wait saw settle instead of a fresh capture that might already show something else.
#pragma once

#include "core/interfaces.hpp"

#include <opencv2/core/mat.hpp>

namespace gemsight::scanner {

class CapturedRegionSource final : public core::ImageSource {
public:
    // `pixels` are `region` of `live` as captured; `live` is borrowed and must outlive this source.
    CapturedRegionSource(core::ImageSource& live, core::Region region, cv::Mat pixels);

    // A region inside the captured one comes from the capture; anything else from the live source.
    [[nodiscard]] cv::Mat
    screenshot(const std::optional<core::Region>& relative_region = std::nullopt) override;
    [[nodiscard]] core::Size get_client_size() override { return live_.get_client_size(); }

private:
    core::ImageSource& live_;
    core::Region region_;
    cv::Mat pixels_;
};

} // namespace gemsight::scanner
