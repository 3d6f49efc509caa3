// What an inventory card shows of its essence: the lock mark in its top right corner, the deprecate
// mark in its top left corner and the rarity strip along its bottom edge. A settled detail panel must
// agree with the card that was clicked; a panel that disagrees still shows part of another essence.
#pragma once

#include "core/labels.hpp"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <vector>

namespace gemsight::scanner {

struct CardMarks {
    std::optional<bool> locked;     // absent when the corner is neither plain nor clearly marked
    std::optional<bool> deprecated; // likewise
    std::optional<cv::Scalar> rarity_colour;
};

// Reads a capture of one card, centred on its icon point (a square a little larger than the card, in
// the 1080p logical units recognition works in). Anything too small to hold a card reads as unknown.
[[nodiscard]] CardMarks read_card_marks(const cv::Mat& card);

// The mean colour of the panel's rarity mark.
[[nodiscard]] std::optional<cv::Scalar> mean_colour(const cv::Mat& image);

// True unless the card and the panel plainly disagree: a lock mark against an unlocked lock button (or
// the other way round), likewise for deprecation, or a rarity strip of another colour than the panel's
// rarity mark. Parts that cannot be told on either side do not count against agreement.
[[nodiscard]] bool card_agrees_with_panel(const CardMarks& card, core::LockStatusLabel lock,
                                          core::AbandonStatusLabel abandon,
                                          const std::optional<cv::Scalar>& panel_rarity_colour);

// The card without its outer ring, where the selection frame is drawn: two cards whose insides are
// equal show look-alike essences, whichever of them is selected.
[[nodiscard]] cv::Mat card_inside(const cv::Mat& card);

// Whether a card carries the selection frame, told by comparing its outer ring (top and sides, clear
// of the rarity strip and the corner marks) with the rings of other cards on the same page: at most one
// card is selected, so two other cards alike set the plain look.
enum class CardSelection { selected, not_selected, unknown };
[[nodiscard]] CardSelection selection_of(const cv::Mat& card, const std::vector<cv::Mat>& other_cards);

} // namespace gemsight::scanner
