// Whether a capture of the game window shows the game: not failed, not black, not washed out.
#pragma once

#include "preflight/check_result.hpp"

#include <opencv2/core/mat.hpp>

#include <string>
#include <variant>

namespace gemsight::preflight {

// Grey levels (0..255) of a capture, from a sparse sample of its pixels.
struct CaptureTone {
    int dark_level = 0;   // 5th percentile: what the game's dark background reads as
    int bright_level = 0; // 99th percentile: its brightest text and marks
    [[nodiscard]] int contrast() const { return bright_level - dark_level; }
};

// Nothing brighter than this in the brightest percent: the capture is (nearly) black. The game's
// darkest screen (an empty inventory) still reads above 30 there.
inline constexpr int BLACK_MAX_BRIGHT_LEVEL = 16;
// The game's dark backgrounds read about 20 in a plain capture; a tone-mapped HDR capture lifts them.
// (Contrast alone says little: a screen with little text on it is low in contrast too.)
inline constexpr int WASHED_MIN_DARK_LEVEL = 48;

// The capture must be 8-bit with one, three or four channels and not empty.
[[nodiscard]] CaptureTone measure_capture_tone(const cv::Mat& capture);

// What the capture attempt gave: the image, or the error's text.
using CaptureOutcome = std::variant<cv::Mat, std::string>;

// A failed or empty capture, or a black one: fail. A washed-out one (the dark backgrounds read too
// bright): warn.
[[nodiscard]] CheckResult check_capture(const CaptureOutcome& outcome);

} // namespace gemsight::preflight
