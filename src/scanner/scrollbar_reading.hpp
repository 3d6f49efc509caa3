// Where the essence list stands, read from its scrollbar on one capture: the thumb's place and
// length against the track, in the layout's logical pixels.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"

#include <optional>

namespace gemsight::scanner {

// The track and the thumb seen on it; y values are logical, ranges half-open [top, bottom).
struct ScrollbarReading {
    int track_top = 0;
    int track_bottom = 0;
    // Until the list reaches its very bottom, the thumb keeps this far above the track's end (that is
    // why the bottom probe lights only at the bottom).
    int end_gap = 0;
    int tolerance = 0; // how far a place may be off and still count (edges blur when scaled)
    bool thumb_seen = false;
    int thumb_top = 0;
    int thumb_bottom = 0;

    [[nodiscard]] int track_length() const { return track_bottom - track_top; }
    [[nodiscard]] int thumb_length() const { return thumb_seen ? thumb_bottom - thumb_top : 0; }
    // The thumb touches the track's top: the list shows its first row.
    [[nodiscard]] bool at_top() const;
    // The thumb reaches the track's end: the list shows its last row.
    [[nodiscard]] bool at_bottom() const;
    // The thumb fills the track: the whole list fits one page.
    [[nodiscard]] bool whole_list_visible() const;
    // Thumb length over track length: the share of the list one page shows. Absent without a thumb.
    [[nodiscard]] std::optional<double> visible_fraction() const;
    // How far the list is scrolled, 0 at the top to 1 at the bottom, from the thumb's place along its
    // travel. Absent without a thumb or when the thumb cannot move.
    [[nodiscard]] std::optional<double> scrolled_fraction() const;
};

// Reads the scrollbar's column on `logical` (an image source in the profile's logical pixels). A
// thumb is the longest run of bright pixels on the track: red, green and blue above 100, as the
// bottom probe sees it, and above the middle between the column's darkest and brightest pixels.
// Capture errors pass to the caller.
[[nodiscard]] ScrollbarReading read_scrollbar(core::ImageSource& logical,
                                              const layout::ResolutionProfile& profile);

} // namespace gemsight::scanner
