// An image source over one stored frame whose crops are views, so one pass costs one capture.
#pragma once

#include "core/interfaces.hpp"

namespace gemsight::core {

class InMemoryImageSource final : public ImageSource {
public:
    explicit InMemoryImageSource(cv::Mat full_image);

    // Takes exactly one whole-client screenshot of `other` and wraps it.
    static InMemoryImageSource cache_from(ImageSource& other);

    // Without a region: the stored buffer itself. With one: a view cut at the right and bottom edges.
    [[nodiscard]] cv::Mat screenshot(const std::optional<Region>& relative_region = std::nullopt) override;
    [[nodiscard]] Size get_client_size() override { return {width_, height_}; }

private:
    cv::Mat image_;
    int width_;
    int height_;
};

} // namespace gemsight::core
