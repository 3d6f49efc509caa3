// Tests that tell a reading worth trusting from one that is not: a region that is plainly empty, a
// mark that is one plain colour, levels that fit their rows.
#pragma once

#include "core/point.hpp"
#include "scanner/essence_data.hpp"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <vector>

namespace gemsight::scanner {

// True when every channel of the image is nearly flat: nothing is drawn there. An image with no
// pixels is not plain (nothing to judge by).
[[nodiscard]] bool is_plain_region(const cv::Mat& image, double max_stddev);

// A stat row with no matching template counts as empty only when it is this flat.
inline constexpr double EMPTY_ROW_MAX_STDDEV = 4.0;
// The rarity mark is one solid colour; anything less flat is covered or half drawn.
inline constexpr double RARITY_MARK_MAX_STDDEV = 6.0;
// A level icon is a filled disc larger than its sampled square, lit or not, and so is the bare panel.
inline constexpr double LEVEL_SQUARE_MAX_STDDEV = 12.0;

// True when each square of side 2 * radius + 1 around the points is plain (see above); a square that
// leaves the image is not.
[[nodiscard]] bool level_squares_plain(const cv::Mat& image, const std::vector<core::Point>& points,
                                       int radius);

// Every stat carries a level of at least 1 and an empty row carries none; the first row where the
// reading breaks that rule, as an unreadable level.
[[nodiscard]] std::optional<UnreadableReading> levels_not_fitting_stats(const EssenceData& data);

} // namespace gemsight::scanner
