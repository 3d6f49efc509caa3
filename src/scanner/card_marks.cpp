// Card mark reading from the card's own geometry: a 145-unit square with its marks in fixed places.
#include "scanner/card_marks.hpp"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace gemsight::scanner {
namespace {

constexpr int CARD_SIDE = 145;
// Corners and strip inside the card, clear of its border and of the selection frame drawn over it.
const cv::Rect LOCK_MARK{113, 8, 22, 22};
const cv::Rect DEPRECATE_MARK{10, 8, 22, 22};
const cv::Rect RARITY_STRIP{12, 134, 121, 6};
// The ring the selection frame covers, with a margin for anti-aliasing.
constexpr int SELECTION_RING = 7;

// The outer ring of a card where the selection frame is drawn: this deep from the edge, down to above
// the rarity strip.
constexpr int RING_DEPTH = 5;
constexpr int RING_BOTTOM = 125;
// The mean colours of two unselected cards' ring strips differ by less than this per channel.
constexpr double ALIKE_RING_MAX_MEAN_DIFFERENCE = 12.0;

// A corner this flat holds no mark; one this busy clearly holds one.
constexpr double PLAIN_MAX_STDDEV = 6.0;
constexpr double MARKED_MIN_STDDEV = 18.0;
// Colours of one rarity, read on a card and on the panel, differ by less than this per channel.
constexpr double SAME_RARITY_MAX_CHANNEL_DIFFERENCE = 45.0;

std::optional<cv::Rect> in_card(const cv::Mat& card, const cv::Rect& part) {
    const int offset_x = (card.cols - CARD_SIDE) / 2;
    const int offset_y = (card.rows - CARD_SIDE) / 2;
    if (offset_x < 0 || offset_y < 0) {
        return std::nullopt;
    }
    const cv::Rect placed(part.x + offset_x, part.y + offset_y, part.width, part.height);
    if ((placed & cv::Rect(0, 0, card.cols, card.rows)) != placed) {
        return std::nullopt;
    }
    return placed;
}

std::optional<bool> mark_at(const cv::Mat& card, const cv::Rect& part) {
    const auto placed = in_card(card, part);
    if (!placed) {
        return std::nullopt;
    }
    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(card(*placed), mean, stddev);
    double spread = 0.0;
    for (int channel = 0; channel < card.channels(); ++channel) {
        spread = std::max(spread, stddev[channel]);
    }
    if (spread <= PLAIN_MAX_STDDEV) {
        return false;
    }
    if (spread >= MARKED_MIN_STDDEV) {
        return true;
    }
    return std::nullopt;
}

std::optional<std::vector<cv::Mat>> ring_of(const cv::Mat& card) {
    const auto top = in_card(card, {0, 0, CARD_SIDE, RING_DEPTH});
    const auto left = in_card(card, {0, RING_DEPTH, RING_DEPTH, RING_BOTTOM - RING_DEPTH});
    const auto right =
        in_card(card, {CARD_SIDE - RING_DEPTH, RING_DEPTH, RING_DEPTH, RING_BOTTOM - RING_DEPTH});
    if (!top || !left || !right || card.channels() < 3) {
        return std::nullopt;
    }
    return std::vector<cv::Mat>{card(*top), card(*left), card(*right)};
}

bool rings_alike(const std::vector<cv::Mat>& a, const std::vector<cv::Mat>& b) {
    // Mean colours, strip by strip: cards sit at fractional pitches, so their borders fall a pixel
    // apart from one capture square to the next, while a selection frame changes a strip's colour.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const cv::Scalar mean_a = cv::mean(a[i]);
        const cv::Scalar mean_b = cv::mean(b[i]);
        for (int channel = 0; channel < 3; ++channel) {
            if (std::abs(mean_a[channel] - mean_b[channel]) > ALIKE_RING_MAX_MEAN_DIFFERENCE) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

CardSelection selection_of(const cv::Mat& card, const std::vector<cv::Mat>& other_cards) {
    const auto ring = ring_of(card);
    std::vector<std::vector<cv::Mat>> others;
    for (const cv::Mat& other : other_cards) {
        if (auto other_ring = ring_of(other)) {
            others.push_back(std::move(*other_ring));
        }
    }
    if (!ring || others.size() < 2) {
        return CardSelection::unknown;
    }
    const bool like_first = rings_alike(*ring, others[0]);
    const bool like_second = rings_alike(*ring, others[1]);
    if (rings_alike(others[0], others[1])) {
        // Two plain cards: alike, this one is plain too; different, it wears the frame.
        return like_first ? CardSelection::not_selected : CardSelection::selected;
    }
    // One of the other two is selected, so this one is not, if it looks like the plain one.
    return like_first || like_second ? CardSelection::not_selected : CardSelection::unknown;
}

CardMarks read_card_marks(const cv::Mat& card) {
    CardMarks marks;
    if (card.empty() || card.channels() < 3) {
        return marks;
    }
    marks.locked = mark_at(card, LOCK_MARK);
    marks.deprecated = mark_at(card, DEPRECATE_MARK);
    if (const auto strip = in_card(card, RARITY_STRIP)) {
        marks.rarity_colour = cv::mean(card(*strip));
    }
    return marks;
}

std::optional<cv::Scalar> mean_colour(const cv::Mat& image) {
    if (image.empty() || image.channels() < 3) {
        return std::nullopt;
    }
    return cv::mean(image);
}

bool card_agrees_with_panel(const CardMarks& card, core::LockStatusLabel lock,
                            core::AbandonStatusLabel abandon,
                            const std::optional<cv::Scalar>& panel_rarity_colour) {
    if (card.locked && lock != core::LockStatusLabel::MAYBE_LOCKED &&
        *card.locked != (lock == core::LockStatusLabel::LOCKED)) {
        return false;
    }
    if (card.deprecated && abandon != core::AbandonStatusLabel::MAYBE_ABANDONED &&
        *card.deprecated != (abandon == core::AbandonStatusLabel::ABANDONED)) {
        return false;
    }
    if (card.rarity_colour && panel_rarity_colour) {
        for (int channel = 0; channel < 3; ++channel) {
            if (std::abs((*card.rarity_colour)[channel] - (*panel_rarity_colour)[channel]) >
                SAME_RARITY_MAX_CHANNEL_DIFFERENCE) {
                return false;
            }
        }
    }
    return true;
}

cv::Mat card_inside(const cv::Mat& card) {
    if (card.cols <= 2 * SELECTION_RING || card.rows <= 2 * SELECTION_RING) {
        return card;
    }
    const int ring_x = std::max(SELECTION_RING, (card.cols - CARD_SIDE) / 2 + SELECTION_RING);
    const int ring_y = std::max(SELECTION_RING, (card.rows - CARD_SIDE) / 2 + SELECTION_RING);
    if (card.cols <= 2 * ring_x || card.rows <= 2 * ring_y) {
        return card;
    }
    return card(cv::Rect(ring_x, ring_y, card.cols - 2 * ring_x, card.rows - 2 * ring_y));
}

} // namespace gemsight::scanner
