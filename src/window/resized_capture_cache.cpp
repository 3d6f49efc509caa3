// Reuse of resizes for captures that did not change.
#include "window/resized_capture_cache.hpp"

#include "core/same_pixels.hpp"

#include <algorithm>

namespace gemsight::window {

ResizedCaptureCache::ResizedCaptureCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {}

cv::Mat ResizedCaptureCache::resized(const cv::Rect& rectangle, const cv::Mat& physical,
                                     const std::function<cv::Mat(const cv::Mat&)>& resize) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [&](const Entry& entry) { return entry.rectangle == rectangle; });
        if (found != entries_.end() && core::same_pixels(physical, found->physical)) {
            found->last_use = ++uses_;
            return found->resized.clone();
        }
    }
    // Resized outside the lock: another thread's capture need not wait for this one.
    cv::Mat result = resize(physical);
    const std::lock_guard lock(mutex_);
    auto slot = std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& entry) { return entry.rectangle == rectangle; });
    if (slot == entries_.end()) {
        if (entries_.size() < capacity_) {
            slot = entries_.insert(entries_.end(), Entry{});
        } else {
            slot = std::min_element(entries_.begin(), entries_.end(),
                                    [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
        }
    }
    *slot = Entry{rectangle, physical.clone(), result.clone(), ++uses_};
    return result;
}

} // namespace gemsight::window
