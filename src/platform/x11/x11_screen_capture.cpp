// Screen capture through MIT-SHM (one segment, grown when a larger rectangle is asked for) or XGetImage.
#include "platform/x11/x11_screen_capture.hpp"

#include "platform/x11/x11_connection_loss.hpp"
#include "platform/x11/x11_error_trap.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gemsight::platform::x11 {

struct ScreenCapture::Segment {
    explicit Segment(Display* owner) : display(owner) { info.shmid = -1; }
    ~Segment() {
        // A connection whose server has gone has nothing to detach, and a call on it would wait for ever.
        if (attached && !connection_lost(display)) {
            XShmDetach(display, &info);
            XSync(display, False);
        }
        if (info.shmaddr != nullptr) {
            shmdt(info.shmaddr);
        }
        if (info.shmid >= 0 && !removed) {
            shmctl(info.shmid, IPC_RMID, nullptr);
        }
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    Display* display;
    XShmSegmentInfo info{};
    std::size_t capacity = 0;
    bool attached = false;
    bool removed = false;
};

namespace {

struct ImageDestroyer {
    void operator()(XImage* image) const {
        // Shared-memory images point into the segment, which outlives them.
        if (image->obdata != nullptr) {
            image->data = nullptr;
        }
        XDestroyImage(image);
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

constexpr int bytes_per_pixel = 4;

int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1U;
        ++shift;
    }
    return shift;
}

// Copies an image of the on-screen part into the bitmap at (dst_x, dst_y).
void copy_pixels(const XImage& image, ScreenBitmap& bitmap, int dst_x, int dst_y) {
    const auto width = static_cast<std::size_t>(image.width);
    const auto bitmap_row = static_cast<std::size_t>(bitmap.width) * bytes_per_pixel;
    const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
                        image.red_mask == 0xff0000UL && image.green_mask == 0xff00UL &&
                        image.blue_mask == 0xffUL;
    const bool whole =
        dst_x == 0 && dst_y == 0 && image.width == bitmap.width && image.height == bitmap.height;
    if (direct && whole && static_cast<std::size_t>(image.bytes_per_line) == bitmap_row) {
        // The common case: one copy, with no zero-fill beforehand.
        const auto* begin = reinterpret_cast<const std::uint8_t*>(image.data);
        bitmap.bits.assign(begin, begin + bitmap_row * static_cast<std::size_t>(bitmap.height));
        return;
    }
    if (bitmap.bits.size() != bitmap_row * static_cast<std::size_t>(bitmap.height)) {
        bitmap.bits.assign(bitmap_row * static_cast<std::size_t>(bitmap.height), 0);
    }
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* out = bitmap.bits.data() + static_cast<std::size_t>(dst_y + y) * bitmap_row +
                            static_cast<std::size_t>(dst_x) * bytes_per_pixel;
        if (direct) {
            std::memcpy(out,
                        image.data +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytes_per_line),
                        width * bytes_per_pixel);
            continue;
        }
        // Other visuals (16-bit, big-endian): per pixel through the channel masks.
        const int red_shift = mask_shift(image.red_mask);
        const int green_shift = mask_shift(image.green_mask);
        const int blue_shift = mask_shift(image.blue_mask);
        const auto scale = [](unsigned long value, unsigned long mask, int shift) {
            const unsigned long max = mask >> static_cast<unsigned>(shift);
            return static_cast<std::uint8_t>(max == 0 ? 0
                                                      : (value >> static_cast<unsigned>(shift)) * 255 / max);
        };
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
            out[x * 4 + 0] = scale(pixel & image.blue_mask, image.blue_mask, blue_shift);
            out[x * 4 + 1] = scale(pixel & image.green_mask, image.green_mask, green_shift);
            out[x * 4 + 2] = scale(pixel & image.red_mask, image.red_mask, red_shift);
            out[x * 4 + 3] = 0;
        }
    }
}

} // namespace

ScreenCapture::ScreenCapture(_XDisplay* display, bool prefer_shared_memory) : display_(display) {
    if (prefer_shared_memory && XShmQueryExtension(display_) == True) {
        method_ = CaptureMethod::shared_memory;
    }
}

ScreenCapture::~ScreenCapture() = default;

ScreenCapture::Segment* ScreenCapture::segment_for(std::size_t bytes) {
    if (segment_ && segment_->capacity >= bytes) {
        return segment_.get();
    }
    segment_.reset();
    auto segment = std::make_unique<Segment>(display_);
    segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->info.shmid < 0) {
        throw PlatformError(
            fmt::format("shmget of {} bytes for screen capture failed: {}", bytes, std::strerror(errno)));
    }
    void* address = shmat(segment->info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        throw PlatformError(fmt::format("shmat for screen capture failed: {}", std::strerror(errno)));
    }
    segment->info.shmaddr = static_cast<char*>(address);
    segment->info.readOnly = False;
    segment->capacity = bytes;
    ErrorTrap trap(display_);
    const bool attached = XShmAttach(display_, &segment->info) == True;
    if (!attached || trap.sync()) {
        // A server that cannot reach our memory (another host, another IPC namespace): copy over the wire.
        method_ = CaptureMethod::get_image;
        return nullptr;
    }
    segment->attached = true;
    // Marked for removal now that the server holds it, so a crash cannot leak the segment.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    segment->removed = true;
    segment_ = std::move(segment);
    return segment_.get();
}

ScreenBitmap ScreenCapture::capture(const core::Region& screen_region) {
    if (screen_region.width() <= 0 || screen_region.height() <= 0) {
        throw PlatformError(fmt::format("Screen capture of an empty rectangle {}x{}", screen_region.width(),
                                        screen_region.height()));
    }
    ScreenBitmap bitmap;
    bitmap.width = screen_region.width();
    bitmap.height = screen_region.height();
    bitmap.bits_per_pixel = 32;

    Screen* screen = DefaultScreenOfDisplay(display_);
    const core::Region visible{{std::max(screen_region.x0(), 0), std::max(screen_region.y0(), 0)},
                               {std::min(screen_region.x1(), WidthOfScreen(screen)),
                                std::min(screen_region.y1(), HeightOfScreen(screen))}};
    if (visible.width() <= 0 || visible.height() <= 0) {
        bitmap.bits.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height * bytes_per_pixel, 0);
        return bitmap;
    }
    if (method_ == CaptureMethod::shared_memory) {
        read_shared(visible, screen_region.p0, bitmap);
    }
    if (method_ == CaptureMethod::get_image) {
        read_plain(visible, screen_region.p0, bitmap);
    }
    return bitmap;
}

void ScreenCapture::read_shared(const core::Region& visible, core::Point origin, ScreenBitmap& bitmap) {
    Screen* screen = DefaultScreenOfDisplay(display_);
    XShmSegmentInfo placeholder{};
    ImagePtr image(XShmCreateImage(display_, DefaultVisualOfScreen(screen),
                                   static_cast<unsigned>(DefaultDepthOfScreen(screen)), ZPixmap, nullptr,
                                   &placeholder, static_cast<unsigned>(visible.width()),
                                   static_cast<unsigned>(visible.height())));
    if (!image) {
        throw PlatformError("XShmCreateImage failed");
    }
    const auto bytes =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
    Segment* segment = segment_for(bytes);
    if (segment == nullptr) {
        return; // fell back to XGetImage
    }
    image->obdata = reinterpret_cast<char*>(&segment->info);
    image->data = segment->info.shmaddr;
    ErrorTrap trap(display_);
    const bool done = XShmGetImage(display_, RootWindowOfScreen(screen), image.get(), visible.x0(),
                                   visible.y0(), AllPlanes) == True;
    if (const auto error = trap.error(); !done || error) {
        throw PlatformError(
            error ? ErrorTrap::describe(display_, *error, "XShmGetImage", RootWindowOfScreen(screen))
                  : std::string("XShmGetImage failed on the root window"));
    }
    copy_pixels(*image, bitmap, visible.x0() - origin.x, visible.y0() - origin.y);
}

void ScreenCapture::read_plain(const core::Region& visible, core::Point origin, ScreenBitmap& bitmap) {
    Screen* screen = DefaultScreenOfDisplay(display_);
    ErrorTrap trap(display_);
    XImage* raw = XGetImage(display_, RootWindowOfScreen(screen), visible.x0(), visible.y0(),
                            static_cast<unsigned>(visible.width()), static_cast<unsigned>(visible.height()),
                            AllPlanes, ZPixmap);
    if (raw == nullptr) {
        const auto error = trap.error();
        throw PlatformError(
            error ? ErrorTrap::describe(display_, *error, "XGetImage", RootWindowOfScreen(screen))
                  : std::string("XGetImage failed on the root window"));
    }
    ImagePtr image(raw);
    copy_pixels(*image, bitmap, visible.x0() - origin.x, visible.y0() - origin.y);
}

} // namespace gemsight::platform::x11
