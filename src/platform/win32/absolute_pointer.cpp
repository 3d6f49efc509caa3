// Screen pixels to the 0..65535 absolute coordinates that synthesised mouse input takes on Windows.
#include "platform/win32/absolute_pointer.hpp"

#include <algorithm>
#include <cstdint>

namespace gemsight::platform::win32 {

namespace {

constexpr std::int64_t absolute_range = 65536;

long to_absolute(int coordinate, int origin, int extent) {
    if (extent <= 0) {
        return 0;
    }
    const std::int64_t offset = std::clamp<std::int64_t>(std::int64_t{coordinate} - origin, 0, extent - 1);
    return static_cast<long>((offset * absolute_range + absolute_range / 2) / extent);
}

int to_pixel(long absolute, int origin, int extent) {
    return origin + static_cast<int>(std::int64_t{absolute} * extent / absolute_range);
}

} // namespace

AbsolutePointer absolute_pointer_position(core::Point screen_point, const VirtualScreen& screen) {
    return {to_absolute(screen_point.x, screen.left, screen.width),
            to_absolute(screen_point.y, screen.top, screen.height)};
}

core::Point pixel_for_absolute_position(AbsolutePointer position, const VirtualScreen& screen) {
    return {to_pixel(position.x, screen.left, screen.width), to_pixel(position.y, screen.top, screen.height)};
}

} // namespace gemsight::platform::win32
