// How long a page-flipping scan's walk is, estimated from the list's scrollbar: the thumb's length
// against the track at first, then how far the thumb has moved for the rows the scan has scrolled.
#pragma once

#include "core/event_sink.hpp"
#include "scanner/scrollbar_reading.hpp"

#include <optional>

namespace gemsight::scanner {

struct WalkFacts {
    int page = 1;          // the page about to be scanned, from 1
    int visible_rows = 1;  // card rows of one page
    int columns = 1;       // cards of one row
    int rows_scrolled = 0; // rows the scan's drags have scrolled so far
    int filled_cells = 0;  // cards (not empty slots) on the page about to be scanned
};

// `at_start` is the reading when the scan began (it may have begun part-way down the list), `now`
// the reading before the page about to be scanned. Absent when the thumb cannot be seen. With the
// list's end in view the walk is known: this page is the last and its cards are counted.
[[nodiscard]] std::optional<core::ScanEstimate>
estimate_walk(const ScrollbarReading& at_start, const ScrollbarReading& now, const WalkFacts& facts);

} // namespace gemsight::scanner
