// Whether a click on an inventory cell selected it: the panel shows another essence, or the card
// itself changed its look (the selection mark) since the page was captured.
#pragma once

#include "core/interfaces.hpp"
#include "scanner/essence_data.hpp"

#include <opencv2/core/mat.hpp>

namespace gemsight::scanner {

// Two readings of the panel show the same thing: stats, levels, rarity and both button states.
[[nodiscard]] bool same_panel(const EssenceData& a, const EssenceData& b);

// Half the side of the square compared around an icon point: the whole card with its border, short
// of the neighbours.
inline constexpr int CARD_CHECK_HALF_SIDE = 76;
// Mean difference per channel above which a card counts as changed; a selection mark moves it far more.
inline constexpr double CARD_CHANGE_MIN_MEAN_DIFFERENCE = 4.0;

// Captures the square around (x, y) alone and compares it with the same square of `page_frame`.
// True when it plainly changed; false when it did not or when there is nothing to compare.
[[nodiscard]] bool card_looks_changed(core::ImageSource& image_source, const cv::Mat& page_frame, int x,
                                      int y);

} // namespace gemsight::scanner
