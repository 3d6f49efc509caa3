// The cell and button waits of a fast scan, built on the screen waiter.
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
    : ctx_(ctx), image_source_(image_source), profile_(profile),
      waiter_(image_source, window_actions, stop_event), client_(image_source.get_client_size()),
      panel_region_(clamp_to(essence_panel_region(ctx, profile), client_)) {
    const core::Region first = profile.STATS_0_ROI();
    core::Region stats = first;
    for (const core::Region& row : {profile.STATS_1_ROI(), profile.STATS_2_ROI()}) {
        stats = {{std::min(stats.x0(), row.x0()), std::min(stats.y0(), row.y0())},
                 {std::max(stats.x1(), row.x1()), std::max(stats.y1(), row.y1())}};
    }
    stats_region_ = clamp_to(stats, client_);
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

ScreenWaitResult AdaptiveCellWaits::wait_for_cell(const cv::Mat& page_frame, int x, int y,
                                                  const cv::Mat& panel_before, double cap_seconds) {
    const core::Region card = card_region(x, y);
    cv::Mat card_before;
    const cv::Rect card_rect(card.x0(), card.y0(), card.width(), card.height());
    if (!page_frame.empty() && (card_rect & cv::Rect(0, 0, page_frame.cols, page_frame.rows)) == card_rect) {
        card_before = page_frame(card_rect);
    }
    // Both must change: the selection moving onto the card says the click was taken, a new panel
    // says the game has drawn the essence. A card that was already selected, or an essence that
    // looks exactly like the one before, never shows both and is read at the cap.
    const std::vector<ScreenWatch> watches{
        {card, [&card_before](const cv::Mat& capture) { return !same_pixels(capture, card_before); }},
        {panel_region_,
         [&panel_before](const cv::Mat& capture) { return !same_pixels(capture, panel_before); }},
    };
    return record(waiter_.wait_for(watches, cap_seconds, "cell click"));
}

cv::Mat AdaptiveCellWaits::capture_stats() {
    ++statistics_.captures;
    return image_source_.screenshot(stats_region_);
}

ScreenWaitResult AdaptiveCellWaits::wait_for_lock_button(core::LockStatusLabel expected,
                                                         const cv::Mat& stats_before, double cap_seconds) {
    const std::vector<ScreenWatch> watches{
        {profile_.LOCK_BUTTON_ROI(),
         [&](const cv::Mat& capture) {
             return ctx_.lock_status_recognizer
                        ->recognize_roi_fallback(capture, core::LockStatusLabel::MAYBE_LOCKED)
                        .first == expected;
         }},
        {stats_region_,
         [&stats_before](const cv::Mat& capture) { return same_pixels(capture, stats_before); }},
    };
    return record(waiter_.wait_for(watches, cap_seconds, "lock button"));
}

ScreenWaitResult AdaptiveCellWaits::wait_for_deprecate_button(core::AbandonStatusLabel expected,
                                                              const cv::Mat& stats_before,
                                                              double cap_seconds) {
    const std::vector<ScreenWatch> watches{
        {profile_.DEPRECATE_BUTTON_ROI(),
         [&](const cv::Mat& capture) {
             return ctx_.abandon_status_recognizer
                        ->recognize_roi_fallback(capture, core::AbandonStatusLabel::MAYBE_ABANDONED)
                        .first == expected;
         }},
        {stats_region_,
         [&stats_before](const cv::Mat& capture) { return same_pixels(capture, stats_before); }},
    };
    return record(waiter_.wait_for(watches, cap_seconds, "deprecate button"));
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
