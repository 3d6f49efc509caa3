// Where the game draws things: its own screen description, in UI units normalised to a height of
// 1080 (or a width of 1920 on narrow windows), and the mapping to the window's physical pixels.
#pragma once

#include "core/point.hpp"

namespace gemsight::sim {

// A rectangle in UI units, [x0, x1) x [y0, y1).
struct UiRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    [[nodiscard]] bool contains(double x, double y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    [[nodiscard]] double width() const { return x1 - x0; }
    [[nodiscard]] double height() const { return y1 - y0; }
};

class GameLayout {
public:
    // The game's fixed measures, in UI units.
    static constexpr double reference_width = 1920.0;
    static constexpr double reference_height = 1080.0;
    static constexpr double card_size = 145.0;
    static constexpr double pitch_x = 155.4;
    static constexpr double pitch_y = 155.1;
    static constexpr double first_card_y = 130.0;
    static constexpr double container_left = 38.0;
    static constexpr double container_bottom_margin = 120.0;
    static constexpr double panel_width = 455.0;
    static constexpr double scrollbar_x = 1453.0; // the scrollbar keeps its place from the left edge

    // Throws std::invalid_argument for a size that is not positive.
    explicit GameLayout(core::Size physical);

    [[nodiscard]] core::Size physical() const { return physical_; }
    [[nodiscard]] double unit() const { return unit_; } // physical pixels per UI unit
    [[nodiscard]] double width() const { return width_; }
    [[nodiscard]] double height() const { return height_; }

    // Right-anchored elements keep their distance from the right edge of a 1920-wide screen.
    [[nodiscard]] double anchor_right(double x) const { return x + width_ - reference_width; }
    [[nodiscard]] UiRect anchor_right(const UiRect& r) const {
        return {anchor_right(r.x0), r.y0, anchor_right(r.x1), r.y1};
    }
    [[nodiscard]] double to_ui(int physical_coordinate) const { return physical_coordinate / unit_; }
    [[nodiscard]] int to_physical(double ui) const;

    // --- the essence grid ------------------------------------------------------------------
    [[nodiscard]] int columns() const { return columns_; }
    [[nodiscard]] int rows() const { return rows_; } // whole card rows that fit the container
    [[nodiscard]] double grid_left() const { return grid_left_; }
    // The clipped area in which the cards scroll.
    [[nodiscard]] UiRect grid_viewport() const;
    // Card of column `column` in the row whose top edge lies at `row_top`.
    [[nodiscard]] UiRect card_rect(int column, double row_top) const;
    // Pointer travel that scrolls the list by one page of rows, and that page in UI units.
    [[nodiscard]] double page_drag_distance() const { return 820.0 * height_ / reference_height; }
    [[nodiscard]] double page_scroll_distance() const { return rows_ * pitch_y; }

    // --- the scrollbar ---------------------------------------------------------------------
    [[nodiscard]] double scrollbar_end_y() const { return 950.0 * height_ / reference_height; }
    [[nodiscard]] UiRect scrollbar_track() const;
    // Gap kept between the thumb and the track's end until the list is at its very bottom.
    [[nodiscard]] double scrollbar_end_gap() const { return 20.0 * height_ / reference_height; }

    // --- the detail panel (right-anchored) ------------------------------------------------
    [[nodiscard]] UiRect panel() const { return anchor_right(UiRect{1465, 88, 1883, 532}); }
    [[nodiscard]] UiRect rarity_bar() const { return anchor_right(UiRect{1465, 72, 1883, 88}); }
    [[nodiscard]] UiRect deprecate_button() const { return anchor_right(UiRect{1792, 272, 1820, 300}); }
    [[nodiscard]] UiRect lock_button() const { return anchor_right(UiRect{1827, 272, 1855, 300}); }
    // Vertical centre of the name of stat row `row` and the left edge of its text.
    [[nodiscard]] static double stat_name_centre_y(int row);
    [[nodiscard]] double stat_name_left() const { return anchor_right(1514); }
    static constexpr double stat_name_height = 24.0;
    // Centre of level pip `pip` (0..5) of stat row `row`.
    [[nodiscard]] double level_pip_x(int pip) const { return anchor_right(1503.0 + 17.0 * pip); }
    [[nodiscard]] static double level_pip_y(int row) { return 395.0 + 56.0 * row; }
    static constexpr double level_pip_radius = 5.0;

    // --- fixed elements --------------------------------------------------------------------
    [[nodiscard]] static UiRect essence_tab() { return {42, 70, 140, 102}; }
    [[nodiscard]] static UiRect uid_label() { return {10, 1046, 262, 1076}; }
    [[nodiscard]] UiRect currency_area() const { return anchor_right(UiRect{1350, 26, 1800, 64}); }

    // --- the delivery-job screen -----------------------------------------------------------
    static constexpr int job_count = 6;
    [[nodiscard]] static UiRect delivery_active_tab() { return {370, 103, 672, 173}; }
    [[nodiscard]] UiRect job_row(int job) const;
    // Reward icon slot `slot` (0 or 1) of a job, inside the right-anchored reward column.
    [[nodiscard]] UiRect reward_slot(int job, int slot) const;
    [[nodiscard]] UiRect refresh_button() const { return anchor_right(UiRect{1655, 985, 1835, 1021}); }

private:
    core::Size physical_;
    double unit_ = 1.0;
    double width_ = reference_width;
    double height_ = reference_height;
    int columns_ = 0;
    int rows_ = 1;
    double grid_left_ = container_left;
};

} // namespace gemsight::sim
