// The last resizes of captures, by the physical rectangle they came from: a screen polled while it
// stands still gives the same pixels again, and their resize is then taken from here instead of
// being computed once more.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace gemsight::window {

// Thread-safe. Holds at most `capacity` rectangles; the one used longest ago makes room.
class ResizedCaptureCache {
public:
    explicit ResizedCaptureCache(std::size_t capacity = DEFAULT_CAPACITY);

    // The resize of `physical`, captured from `rectangle`: when that rectangle last gave exactly
    // these pixels, a copy of the remembered result; otherwise `resize(physical)`, remembered. Either
    // way the caller gets a buffer of its own.
    [[nodiscard]] cv::Mat resized(const cv::Rect& rectangle, const cv::Mat& physical,
                                  const std::function<cv::Mat(const cv::Mat&)>& resize);

    // Whole frames, the detail panel, a card, its buttons, the scrollbar: what one scan step polls.
    static constexpr std::size_t DEFAULT_CAPACITY = 8;

private:
    struct Entry {
        cv::Rect rectangle;
        cv::Mat physical;
        cv::Mat resized;
        std::uint64_t last_use = 0;
    };

    std::mutex mutex_;
    std::size_t capacity_;
    std::uint64_t uses_ = 0;
    std::vector<Entry> entries_;
};

} // namespace gemsight::window
