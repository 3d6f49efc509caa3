// The one way the system gets a layout: a dynamic profile per logical size, memoised.
#pragma once

#include "layout/resolution_profile.hpp"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

namespace gemsight::layout {

// Keeps the most recently used profiles; a size seen again gets the very same object. Safe for
// concurrent callers: a size is built at most once while it stays in the memo.
class ResolutionProfileFactory {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 16;

    explicit ResolutionProfileFactory(std::size_t capacity = DEFAULT_CAPACITY);

    // Throws std::invalid_argument for a non-positive width or height (nothing is memoised then).
    [[nodiscard]] std::shared_ptr<const ResolutionProfile> get(int width, int height);

private:
    using Key = std::pair<int, int>;
    using Entry = std::pair<Key, std::shared_ptr<const ResolutionProfile>>;

    std::size_t capacity_;
    std::mutex mutex_;
    std::list<Entry> entries_; // most recently used first
};

// The process-wide memo of 16 sizes.
[[nodiscard]] std::shared_ptr<const ResolutionProfile> build_resolution_profile(int width, int height);

} // namespace gemsight::layout
