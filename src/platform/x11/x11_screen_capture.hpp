// Copies screen rectangles out of the X server: through one reused MIT-SHM segment when the server
// offers the extension, with plain XGetImage otherwise.
#pragma once

#include "core/point.hpp"
#include "platform/desktop.hpp"
#include "platform/x11/x11_connection.hpp"

#include <cstddef>
#include <memory>

namespace gemsight::platform::x11 {

enum class CaptureMethod { shared_memory, get_image };

class ScreenCapture {
public:
    // Uses shared memory when `prefer_shared_memory` and the server supports it.
    ScreenCapture(_XDisplay* display, bool prefer_shared_memory = true);
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    [[nodiscard]] CaptureMethod method() const { return method_; }

    // The root window's pixels in `screen_region` as 32-bit B, G, R, X rows; parts of the region
    // outside the screen are black. The caller serialises use of the connection.
    [[nodiscard]] ScreenBitmap capture(const core::Region& screen_region);

private:
    struct Segment;
    // Copy the on-screen part `visible` into `bitmap`, whose top-left is the screen point `origin`.
    void read_shared(const core::Region& visible, core::Point origin, ScreenBitmap& bitmap);
    void read_plain(const core::Region& visible, core::Point origin, ScreenBitmap& bitmap);
    // The segment, grown to hold `bytes`; null when the server refused to attach it.
    Segment* segment_for(std::size_t bytes);

    _XDisplay* display_;
    CaptureMethod method_ = CaptureMethod::get_image;
    std::unique_ptr<Segment> segment_;
};

} // namespace gemsight::platform::x11
