// Screen capture with GDI: BitBlt into a DIB section, or into a compatible bitmap read by GetBitmapBits.
#include "platform/win32/win32_screen_capture.hpp"

#include "platform/win32/win32_error.hpp"
#include "platform/win32/win32_handles.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace gemsight::platform::win32 {

namespace {

void require_non_empty(const core::Region& region) {
    if (region.width() <= 0 || region.height() <= 0) {
        throw std::invalid_argument(fmt::format("cannot capture an empty screen rectangle ({}, {})-({}, {})",
                                                region.x0(), region.y0(), region.x1(), region.y1()));
    }
}

// Copies the screen rectangle into whatever bitmap is selected into `memory_dc`.
void blit_from_screen(HDC screen_dc, HDC memory_dc, const core::Region& region) {
    if (BitBlt(memory_dc, 0, 0, region.width(), region.height(), screen_dc, region.x0(), region.y0(),
               SRCCOPY) == 0) {
        throw_last_error("BitBlt");
    }
}

} // namespace

ScreenBitmap capture_screen_dib_section(const core::Region& screen_region) {
    require_non_empty(screen_region);
    const int width = screen_region.width();
    const int height = screen_region.height();

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: the first row in memory is the top of the screen
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    // Declared in this order so they are released as memory DC, screen DC, bitmap.
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) {
        throw_last_error(fmt::format("CreateDIBSection({}x{})", width, height));
    }
    const WindowDc screen_dc(nullptr);
    if (screen_dc.get() == nullptr) {
        throw_last_error("GetDC(screen)");
    }
    const MemoryDc memory_dc(CreateCompatibleDC(screen_dc.get()));
    if (!memory_dc) {
        throw_last_error("CreateCompatibleDC");
    }
    {
        const ObjectSelection selection(memory_dc.get(), bitmap.get());
        if (!selection.ok()) {
            throw_last_error("SelectObject(DIB section)");
        }
        blit_from_screen(screen_dc.get(), memory_dc.get(), screen_region);
    }
    GdiFlush(); // the DIB section's memory is complete only once the batch has run

    ScreenBitmap out;
    out.width = width;
    out.height = height;
    out.bits_per_pixel = 32;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    out.bits.resize(size);
    std::memcpy(out.bits.data(), bits, size);
    return out;
}

ScreenBitmap capture_screen_compatible_bitmap(const core::Region& screen_region) {
    require_non_empty(screen_region);
    const int width = screen_region.width();
    const int height = screen_region.height();

    const WindowDc screen_dc(nullptr);
    if (screen_dc.get() == nullptr) {
        throw_last_error("GetDC(screen)");
    }
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen_dc.get(), width, height));
    if (!bitmap) {
        throw_last_error(fmt::format("CreateCompatibleBitmap({}x{})", width, height));
    }
    const MemoryDc memory_dc(CreateCompatibleDC(screen_dc.get()));
    if (!memory_dc) {
        throw_last_error("CreateCompatibleDC");
    }
    {
        const ObjectSelection selection(memory_dc.get(), bitmap.get());
        if (!selection.ok()) {
            throw_last_error("SelectObject(bitmap)");
        }
        blit_from_screen(screen_dc.get(), memory_dc.get(), screen_region);
    }
    BITMAP description{};
    if (GetObjectW(bitmap.get(), sizeof description, &description) == 0) {
        throw_last_error("GetObject(bitmap)");
    }
    ScreenBitmap out;
    out.width = width;
    out.height = height;
    out.bits_per_pixel = description.bmBitsPixel;
    // GetBitmapBits pads rows to two bytes; the caller reads rows padded to four, as in a DIB. The
    // two agree for 32-bit screens; other depths are repacked row by row.
    const auto source_row = static_cast<std::size_t>(description.bmWidthBytes);
    std::vector<std::uint8_t> raw(source_row * static_cast<std::size_t>(height));
    const LONG copied = GetBitmapBits(bitmap.get(), static_cast<LONG>(raw.size()), raw.data());
    if (copied <= 0) {
        throw_last_error("GetBitmapBits");
    }
    const std::size_t row_bytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(description.bmBitsPixel / 8) + 3) / 4 * 4;
    if (row_bytes == source_row) {
        out.bits = std::move(raw);
    } else {
        out.bits.assign(row_bytes * static_cast<std::size_t>(height), 0);
        const std::size_t keep = std::min(row_bytes, source_row);
        for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
            std::memcpy(out.bits.data() + row * row_bytes, raw.data() + row * source_row, keep);
        }
    }
    return out;
}

} // namespace gemsight::platform::win32
