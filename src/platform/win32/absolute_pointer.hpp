// Screen pixels to the 0..65535 absolute coordinates that synthesised mouse input takes on Windows.
#pragma once

#include "core/point.hpp"

namespace gemsight::platform::win32 {

// The bounding rectangle of all monitors in screen pixels; left and top are negative when a
// monitor sits left of or above the primary one.
struct VirtualScreen {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct AbsolutePointer {
    long x = 0;
    long y = 0;

    friend bool operator==(const AbsolutePointer&, const AbsolutePointer&) = default;
};

// Windows turns an absolute coordinate n back into the pixel floor(n * extent / 65536), so aiming at
// a pixel's centre, (offset * 65536 + 32768) / extent, lands on that pixel for every extent; aiming at
// its left edge would land one pixel short wherever the division rounds down. Points outside the
// virtual screen are held at its edge. An empty screen gives (0, 0).
[[nodiscard]] AbsolutePointer absolute_pointer_position(core::Point screen_point,
                                                        const VirtualScreen& screen);

// The pixel Windows moves the pointer to for an absolute coordinate: the inverse of the above.
[[nodiscard]] core::Point pixel_for_absolute_position(AbsolutePointer position, const VirtualScreen& screen);

} // namespace gemsight::platform::win32
