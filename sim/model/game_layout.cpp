// The game's screen measures and how they follow the window's size.
#include "sim/model/game_layout.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gemsight::sim {

GameLayout::GameLayout(core::Size physical) : physical_(physical) {
    if (physical.width <= 0 || physical.height <= 0) {
        throw std::invalid_argument("window size must be positive");
    }
    // The UI keeps its proportions: wide windows scale it by height, narrow ones by width.
    const double ratio = static_cast<double>(physical.width) / physical.height;
    unit_ = ratio >= reference_width / reference_height ? physical.height / reference_height
                                                        : physical.width / reference_width;
    width_ = physical.width / unit_;
    height_ = physical.height / unit_;

    const double container_width = width_ - panel_width - container_left;
    columns_ = std::max(0, static_cast<int>(std::floor(container_width / pitch_x)));
    grid_left_ = container_left + (container_width - columns_ * pitch_x) / 2.0;
    const double usable = height_ - container_bottom_margin - first_card_y - card_size;
    rows_ = std::max(1, static_cast<int>(std::trunc(usable / pitch_y)) + 1);
}

int GameLayout::to_physical(double ui) const {
    return static_cast<int>(std::lround(ui * unit_));
}

UiRect GameLayout::grid_viewport() const {
    return {container_left, first_card_y - 8.0, width_ - panel_width, height_ - container_bottom_margin};
}

UiRect GameLayout::card_rect(int column, double row_top) const {
    const double left = grid_left_ + column * pitch_x;
    return {left, row_top, left + card_size, row_top + card_size};
}

UiRect GameLayout::scrollbar_track() const {
    return {scrollbar_x - 3.5, first_card_y, scrollbar_x + 3.5,
            scrollbar_end_y() + 10.0 * height_ / reference_height};
}

double GameLayout::stat_name_centre_y(int row) {
    // The rows sit at the game's own uneven spacing, each name just above its level pips.
    static constexpr double centres[3] = {374.0, 432.0, 484.0};
    return centres[std::clamp(row, 0, 2)];
}

UiRect GameLayout::job_row(int job) const {
    const double top = 262.0 + 122.0 * job;
    return {300.0, top, anchor_right(1700.0), top + 110.0};
}

UiRect GameLayout::reward_slot(int job, int slot) const {
    const UiRect row = job_row(job);
    const double left = anchor_right(1262.0 + 76.0 * slot);
    const double top = row.y0 + 23.0;
    return {left, top, left + 64.0, top + 64.0};
}

} // namespace gemsight::sim
