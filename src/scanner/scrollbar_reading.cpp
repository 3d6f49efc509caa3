// The scrollbar's column read as track and thumb.
#include "scanner/scrollbar_reading.hpp"

#include "layout/rounding.hpp"

#include <algorithm>

namespace gemsight::scanner {
namespace {

constexpr int BRIGHT_CHANNEL_MIN = 100; // as the bottom probe: a channel is bright above this
// The track starts level with the first card row's top edge, which does not move with the height.
constexpr int TRACK_TOP_Y = 130;
// At a height of 1080: the track ends this far below the bottom probe point, and the thumb stops this
// far short of the track's end until the list is at its very bottom.
constexpr double TRACK_END_BELOW_PROBE = 10.0;
constexpr double THUMB_END_GAP = 20.0;
constexpr double PLACE_TOLERANCE = 3.0;
constexpr int MIN_THUMB_LENGTH = 6;
constexpr int BRIDGED_GAP = 2; // a dark pixel or two inside the thumb (noise, a torn frame) is bridged

// The darkest channel of the column's middle pixel: bright means every channel is.
int brightness(const cv::Mat& pixels, int row) {
    const auto* bgr = pixels.ptr<unsigned char>(row) + (pixels.cols / 2) * pixels.channels();
    return std::min({bgr[0], bgr[1], bgr[2]});
}

} // namespace

bool ScrollbarReading::at_top() const {
    return thumb_seen && thumb_top - track_top <= tolerance;
}

bool ScrollbarReading::at_bottom() const {
    return thumb_seen && track_bottom - thumb_bottom <= tolerance;
}

bool ScrollbarReading::whole_list_visible() const {
    return at_top() && at_bottom();
}

std::optional<double> ScrollbarReading::visible_fraction() const {
    if (!thumb_seen || track_length() <= 0) {
        return std::nullopt;
    }
    return std::clamp(static_cast<double>(thumb_length()) / track_length(), 0.0, 1.0);
}

std::optional<double> ScrollbarReading::scrolled_fraction() const {
    if (!thumb_seen) {
        return std::nullopt;
    }
    if (at_top()) {
        return 0.0;
    }
    if (at_bottom()) {
        return 1.0;
    }
    const int travel = track_length() - end_gap - thumb_length();
    if (travel <= 0) {
        return std::nullopt;
    }
    return std::clamp(static_cast<double>(thumb_top - track_top) / travel, 0.0, 1.0);
}

ScrollbarReading read_scrollbar(core::ImageSource& logical, const layout::ResolutionProfile& profile) {
    const double scale = profile.RESOLUTION().height / 1080.0;
    const core::Point probe = profile.SCROLLBAR_CHECK_POS();
    ScrollbarReading reading;
    reading.track_top = TRACK_TOP_Y;
    reading.track_bottom = probe.y + layout::round_half_even(TRACK_END_BELOW_PROBE * scale);
    reading.end_gap = layout::round_half_even(THUMB_END_GAP * scale);
    reading.tolerance = std::max(2, layout::round_half_even(PLACE_TOLERANCE * scale));

    // A little beyond both ends, so a thumb drawn a pixel off is still seen whole.
    const int margin = reading.tolerance + 2;
    const int first_y = std::max(0, reading.track_top - margin);
    const int end_y = std::min(profile.RESOLUTION().height, reading.track_bottom + margin);
    const cv::Mat column = logical.screenshot(core::Region{{probe.x - 1, first_y}, {probe.x + 2, end_y}});
    if (column.empty() || column.channels() < 3) {
        return reading;
    }
    // Bright as the bottom probe sees it, and clearly brighter than the column's dark parts: a washed-out
    // capture lifts the track above the probe's threshold, never to the thumb's level.
    int darkest = 255;
    int brightest = 0;
    for (int row = 0; row < column.rows; ++row) {
        darkest = std::min(darkest, brightness(column, row));
        brightest = std::max(brightest, brightness(column, row));
    }
    const int threshold = std::max(BRIGHT_CHANNEL_MIN, (darkest + brightest) / 2);
    const auto bright = [&](int row) { return brightness(column, row) > threshold; };
    int best_top = 0;
    int best_length = 0;
    int run_top = -1;
    int last_bright = -1;
    for (int row = 0; row < column.rows; ++row) {
        if (!bright(row)) {
            continue;
        }
        if (run_top < 0 || row - last_bright > BRIDGED_GAP + 1) {
            run_top = row;
        }
        last_bright = row;
        if (last_bright - run_top + 1 > best_length) {
            best_top = run_top;
            best_length = last_bright - run_top + 1;
        }
    }
    if (best_length >= MIN_THUMB_LENGTH) {
        reading.thumb_seen = true;
        reading.thumb_top = first_y + best_top;
        reading.thumb_bottom = first_y + best_top + best_length;
    }
    return reading;
}

} // namespace gemsight::scanner
