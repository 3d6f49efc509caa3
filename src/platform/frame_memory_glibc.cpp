// glibc: serve frame-sized blocks from the heap and keep freed heap memory for the next frame.
#include "platform/frame_memory.hpp"

#include <malloc.h>

namespace gemsight::platform {

void keep_frame_buffers_resident() {
    // 32 MiB is glibc's largest mmap threshold: a 3840x2160 BGR frame (24.9 MB) stays below it.
    constexpr int mmap_threshold_bytes = 32 * 1024 * 1024;
    // Up to this much freed memory at the top of the heap stays mapped for the next frames.
    constexpr int trim_threshold_bytes = 512 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, mmap_threshold_bytes);
    mallopt(M_TRIM_THRESHOLD, trim_threshold_bytes);
}

} // namespace gemsight::platform
