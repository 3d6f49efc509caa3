// LRU memo of dynamic profiles.
#include "layout/resolution_profile_factory.hpp"

#include "layout/dynamic_resolution_profile.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace gemsight::layout {

ResolutionProfileFactory::ResolutionProfileFactory(std::size_t capacity) : capacity_(capacity) {}

std::shared_ptr<const ResolutionProfile> ResolutionProfileFactory::get(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument(
            fmt::format("Expected positive integers for width and height, got {}x{}", width, height));
    }
    const Key key{width, height};
    // Building happens under the lock: it takes microseconds, and it keeps one object (and one
    // log line) per size even when several requests ask for a new size at once.
    const std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().second;
        }
    }
    auto profile = std::make_shared<const DynamicResolutionProfile>(width, height);
    entries_.emplace_front(key, profile);
    while (entries_.size() > capacity_) {
        entries_.pop_back();
    }
    return profile;
}

std::shared_ptr<const ResolutionProfile> build_resolution_profile(int width, int height) {
    static ResolutionProfileFactory factory;
    return factory.get(width, height);
}

} // namespace gemsight::layout
