// Keeps whole-window frame buffers in the heap between captures.
#pragma once

namespace gemsight::platform {

// A capture allocates several frame-sized buffers (10-25 MB each at 1440p-2160p). By default the C
// library hands blocks that large straight back to the system when they are freed, so every capture
// pays for faulting fresh pages in again, which costs more than the capture itself. Call once at start.
void keep_frame_buffers_resident();

} // namespace gemsight::platform
