// Dragging the essence list back to its top, and the proof that it got there.
#include "scanner/list_top_scroller.hpp"

#include "logging/logger.hpp"
#include "scanner/recognition_pass.hpp"
#include "scanner/window_forward.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace gemsight::scanner {
namespace {

constexpr double SETTLE_WAIT_SECONDS = 0.5; // after a restore, activate or show that did something
constexpr double POLL_SECONDS = 0.1;
constexpr int SETTLE_POLLS = 20; // the list comes to rest within two seconds, or is read as it is
// A drag whose thumb moved less than this (in tolerances) made no headway.
constexpr int STALLED_DRAGS = 2;
// The proving drag: about half a row, well past a click's travel.
constexpr int PROVING_DRAG = 80;
// The first row is the same when fewer than this share of its pixels changed by more than 40 levels.
constexpr double CHANGED_SHARE = 0.02;
constexpr int CHANGED_LEVEL = 40;

bool same_place(const ScrollbarReading& a, const ScrollbarReading& b) {
    return a.thumb_seen == b.thumb_seen && a.thumb_top == b.thumb_top && a.thumb_bottom == b.thumb_bottom;
}

bool rows_differ(const cv::Mat& before, const cv::Mat& after) {
    if (before.size() != after.size() || before.type() != after.type()) {
        return true;
    }
    cv::Mat difference;
    cv::absdiff(before, after, difference);
    cv::Mat grey;
    cv::cvtColor(difference, grey, cv::COLOR_BGR2GRAY);
    const double changed = cv::countNonZero(grey > CHANGED_LEVEL);
    return changed > CHANGED_SHARE * static_cast<double>(grey.total());
}

} // namespace

std::string_view to_string(ScrollToTopOutcome outcome) {
    switch (outcome) {
    case ScrollToTopOutcome::already_at_top:
        return "already_at_top";
    case ScrollToTopOutcome::scrolled:
        return "scrolled";
    case ScrollToTopOutcome::not_at_top:
        return "not_at_top";
    case ScrollToTopOutcome::no_scrollbar:
        return "no_scrollbar";
    case ScrollToTopOutcome::wrong_screen:
        return "wrong_screen";
    case ScrollToTopOutcome::window_inactive:
        return "window_inactive";
    }
    return "unknown";
}

ListTopScroller::ListTopScroller(ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
                                 std::shared_ptr<core::WindowActions> window_actions,
                                 std::shared_ptr<const layout::ResolutionProfile> profile)
    : ctx_(std::move(ctx)), image_source_(std::move(image_source)),
      window_actions_(std::move(window_actions)), profile_(std::move(profile)) {
    if (!image_source_ || !window_actions_ || !profile_) {
        throw std::invalid_argument("ListTopScroller needs an image source, window actions and a layout");
    }
}

ScrollToTopResult ListTopScroller::scroll_to_top() {
    const auto& log = logging::logger();
    ScrollToTopResult result;
    if (!window_actions_->target_exists()) {
        result.outcome = ScrollToTopOutcome::window_inactive;
        return result;
    }
    bring_window_forward(*window_actions_, SETTLE_WAIT_SECONDS);
    if (!window_actions_->target_is_active()) {
        result.outcome = ScrollToTopOutcome::window_inactive;
        return result;
    }
    if (!check_scene(*image_source_, ctx_, *profile_)) {
        result.outcome = ScrollToTopOutcome::wrong_screen;
        return result;
    }
    result.before = read_scrollbar(*image_source_, *profile_);
    result.after = result.before;
    if (!result.before.thumb_seen) {
        result.outcome = ScrollToTopOutcome::no_scrollbar;
        return result;
    }
    if (result.before.at_top()) {
        result.outcome = ScrollToTopOutcome::already_at_top;
        return result;
    }

    const std::vector<int> ys = profile_->essence_icon_y_list();
    // From the first row down to where a scan's page drag starts: most of a page per drag.
    const int distance = std::max(PROVING_DRAG, profile_->DRAG_START_POS().y - ys.front());
    int stalled = 0;
    ScrollbarReading reading = result.before;
    while (!reading.at_top() && result.drags < MAX_DRAGS) {
        if (!window_actions_->target_is_active()) {
            result.outcome = ScrollToTopOutcome::window_inactive;
            result.after = reading;
            return result;
        }
        const ScrollbarReading previous = reading;
        drag_towards_top(distance);
        ++result.drags;
        reading = settled_reading();
        // A drag that does not move the thumb up is not reaching the game (or the list is stuck).
        stalled = previous.thumb_top - reading.thumb_top > reading.tolerance ? 0 : stalled + 1;
        if (!reading.thumb_seen || stalled >= STALLED_DRAGS) {
            break;
        }
    }
    result.after = reading;
    if (!reading.at_top()) {
        log.warning("列表没有回到顶部：拖动 {} 次后滚动条仍不在顶部。", result.drags);
        result.outcome = ScrollToTopOutcome::not_at_top;
        return result;
    }
    // The thumb says top; a list at its top cannot scroll further, so a short drag leaves its first
    // row exactly where it was.
    if (!window_actions_->target_is_active()) {
        result.outcome = ScrollToTopOutcome::window_inactive;
        return result;
    }
    const cv::Mat row_before = first_row();
    drag_towards_top(PROVING_DRAG);
    (void)settled_reading();
    const cv::Mat row_after = first_row();
    result.proved = true;
    result.first_row_moved = rows_differ(row_before, row_after);
    if (result.first_row_moved) {
        log.warning("列表没有回到顶部：滚动条显示在顶部，但列表的第一行仍可以向下拖动。");
        result.outcome = ScrollToTopOutcome::not_at_top;
        return result;
    }
    log.info("列表已回到顶部（拖动 {} 次）。", result.drags);
    result.outcome = ScrollToTopOutcome::scrolled;
    return result;
}

void ListTopScroller::drag_towards_top(int distance) {
    const core::Point start{profile_->DRAG_START_POS().x, profile_->essence_icon_y_list().front()};
    window_actions_->progressive_drag(start.x, start.y, start.x, start.y + distance, DRAG_STEP, 0.0,
                                      [this](int /*step*/, int /*x*/, int /*y*/) {
                                          return read_scrollbar(*image_source_, *profile_).at_top();
                                      });
}

ScrollbarReading ListTopScroller::settled_reading() {
    ScrollbarReading reading = read_scrollbar(*image_source_, *profile_);
    for (int poll = 0; poll < SETTLE_POLLS; ++poll) {
        window_actions_->wait(POLL_SECONDS);
        const ScrollbarReading next = read_scrollbar(*image_source_, *profile_);
        if (same_place(reading, next)) {
            return next;
        }
        reading = next;
    }
    return reading;
}

cv::Mat ListTopScroller::first_row() {
    const std::vector<int> xs = profile_->essence_icon_x_list();
    const std::vector<int> ys = profile_->essence_icon_y_list();
    // The middle of the first row's cards, across the grid, clear of the selection frame's edges.
    const int half_height = 40;
    const core::Region row{{xs.front() - 50, ys.front() - half_height},
                           {xs.back() + 50, ys.front() + half_height}};
    return image_source_->screenshot(row).clone();
}

} // namespace gemsight::scanner
