// The rule that maps a physical client size to the logical size the layouts and templates use.
#pragma once

namespace gemsight::layout {

inline constexpr int REF_WIDTH = 1920;
inline constexpr int REF_HEIGHT = 1080;
inline constexpr double REF_RATIO = static_cast<double>(REF_WIDTH) / REF_HEIGHT;

struct LogicalSize {
    int width = 0;
    int height = 0;
    double scale_factor = 1.0; // logical / physical, the same for both axes
};

// Wide windows (16:9 included) are normalised to a height of 1080, narrow ones to a width of 1920,
// so the game's fixed-size right panel keeps its 1080p size. Throws std::invalid_argument for a
// non-positive size.
[[nodiscard]] LogicalSize compute_logical_size(int physical_width, int physical_height);

} // namespace gemsight::layout
