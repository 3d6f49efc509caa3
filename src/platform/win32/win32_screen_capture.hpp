// Copies a rectangle of the screen with GDI: one BitBlt into a DIB section of exactly that size.
#pragma once

#include "core/point.hpp"
#include "platform/desktop.hpp"

namespace gemsight::platform::win32 {

// BitBlt from the screen DC into a 32-bit top-down DIB section of the region's size: the pixels come
// out in B, G, R, X order in memory the backend owns, with no conversion by the system. Stateless;
// any thread may capture at the same time as another. Parts off the screen read as black.
[[nodiscard]] ScreenBitmap capture_screen_dib_section(const core::Region& screen_region);

// The older path: BitBlt into a bitmap compatible with the screen (CreateCompatibleBitmap), read
// back with GetBitmapBits in the screen's own format. Kept to measure against.
[[nodiscard]] ScreenBitmap capture_screen_compatible_bitmap(const core::Region& screen_region);

} // namespace gemsight::platform::win32
