// The walk's pages and essences from the scrollbar.
#include "scanner/walk_estimate.hpp"

#include <algorithm>
#include <cmath>

namespace gemsight::scanner {
namespace {

// Below this much thumb travel since the start, the thumb's length says more than its place.
constexpr double MIN_FRACTION_MOVED = 0.02;

} // namespace

std::optional<core::ScanEstimate> estimate_walk(const ScrollbarReading& at_start, const ScrollbarReading& now,
                                                const WalkFacts& facts) {
    if (!now.thumb_seen || facts.visible_rows <= 0 || facts.columns <= 0) {
        return std::nullopt;
    }
    if (now.at_bottom()) {
        return core::ScanEstimate{.pages = facts.page,
                                  .essences = facts.rows_scrolled * facts.columns + facts.filled_cells,
                                  .exact = true};
    }
    const double start_fraction = at_start.thumb_seen ? at_start.scrolled_fraction().value_or(0.0) : 0.0;
    const std::optional<double> fraction = now.scrolled_fraction();
    // Rows the whole list scrolls through, from its top to the last page.
    double scroll_rows = 0.0;
    if (facts.rows_scrolled > 0 && fraction && *fraction - start_fraction >= MIN_FRACTION_MOVED) {
        scroll_rows = facts.rows_scrolled / (*fraction - start_fraction);
    } else if (const auto visible = now.visible_fraction(); visible && *visible > 0.0) {
        scroll_rows = facts.visible_rows / *visible - facts.visible_rows;
    } else {
        return std::nullopt;
    }
    // What is left to scroll from where the scan began; the end is not in view yet, so at least one
    // more row lies beyond the rows scrolled.
    const double to_scroll =
        std::max(scroll_rows * (1.0 - start_fraction), static_cast<double>(facts.rows_scrolled + 1));
    const int rows = static_cast<int>(std::lround(to_scroll)) + facts.visible_rows;
    const int pages = 1 + static_cast<int>(std::ceil(to_scroll / facts.visible_rows - 1e-9));
    return core::ScanEstimate{.pages = std::max(pages, facts.page + 1), .essences = rows * facts.columns};
}

} // namespace gemsight::scanner
