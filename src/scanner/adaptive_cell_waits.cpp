// The panel and card geometry of the waits, and the grid wait of a fast scan after a page drag.
#include "scanner/adaptive_cell_waits.hpp"

#include "scanner/recognition_pass.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gemsight::scanner {
namespace {

// A card is a little smaller than the grid's pitch; a square this share of the pitch holds the
// whole card and its selection frame but none of its neighbours'.
constexpr double CARD_SHARE_OF_PITCH = 0.95;
// For a grid of one column and one row, where no pitch can be measured (1080-high logical units).
constexpr int FALLBACK_CARD_SIDE = 145;

core::Region clamp_to(const core::Region& region, core::Size client) {
    const core::Point origin{std::clamp(region.x0(), 0, client.width),
                             std::clamp(region.y0(), 0, client.height)};
    return {
        origin,
        {std::clamp(region.x1(), origin.x, client.width), std::clamp(region.y1(), origin.y, client.height)}};
}

int smallest_gap(const std::vector<int>& positions) {
    int gap = 0;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        const int step = std::abs(positions[i] - positions[i - 1]);
        if (step > 0 && (gap == 0 || step < gap)) {
            gap = step;
        }
    }
    return gap;
}

} // namespace

AdaptiveCellWaits::AdaptiveCellWaits(const ScannerContext& ctx, core::ImageSource& image_source,
                                     core::WindowActions& window_actions,
                                     const layout::ResolutionProfile& profile,
                                     const core::StopEvent& stop_event)
    : image_source_(image_source), profile_(profile), waiter_(image_source, window_actions, stop_event),
      client_(image_source.get_client_size()),
      panel_region_(clamp_to(essence_panel_region(ctx, profile), client_)) {
    const int x_pitch = smallest_gap(profile.essence_icon_x_list());
    const int y_pitch = smallest_gap(profile.essence_icon_y_list());
    int pitch = std::min(x_pitch > 0 ? x_pitch : y_pitch, y_pitch > 0 ? y_pitch : x_pitch);
    if (pitch <= 0) {
        pitch = static_cast<int>(std::lround(FALLBACK_CARD_SIDE / CARD_SHARE_OF_PITCH));
    }
    card_side_ = std::max(1, static_cast<int>(std::lround(pitch * CARD_SHARE_OF_PITCH)));
}

core::Region AdaptiveCellWaits::card_region(int x, int y) const {
    const int half = card_side_ / 2;
    return clamp_to({{x - half, y - half}, {x - half + card_side_, y - half + card_side_}}, client_);
}

cv::Mat AdaptiveCellWaits::capture_panel() {
    ++statistics_.captures;
    return image_source_.screenshot(panel_region_);
}

ScreenWaitResult AdaptiveCellWaits::wait_for_grid_at_rest(double cap_seconds) {
    const auto xs = profile_.essence_icon_x_list();
    const auto ys = profile_.essence_icon_y_list();
    if (xs.empty() || ys.empty()) {
        return record(waiter_.wait_for({}, cap_seconds, "page drag"));
    }
    const core::Region first = card_region(xs.front(), ys.front());
    const core::Region last = card_region(xs.front(), ys.back());
    const core::Region strip{first.p0, {first.x1(), last.y1()}};
    const std::vector<ScreenWatch> watches{{strip, [](const cv::Mat&) { return true; }}};
    return record(waiter_.wait_for(watches, cap_seconds, "page drag"));
}

ScreenWaitResult AdaptiveCellWaits::record(ScreenWaitResult result) {
    ++statistics_.waits;
    if (result.outcome == ScreenWaitOutcome::capped) {
        ++statistics_.capped;
    }
    statistics_.captures += result.capture_count;
    statistics_.waited_seconds += result.waited_seconds;
    return result;
}

} // namespace gemsight::scanner
