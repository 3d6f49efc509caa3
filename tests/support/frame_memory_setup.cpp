// Linked into test programs that capture many whole frames: keeps frame buffers in the heap, as the
// programs that ship do.
#include "platform/frame_memory.hpp"

namespace {
const bool frame_buffers_resident = [] {
    gemsight::platform::keep_frame_buffers_resident();
    return true;
}();
} // namespace
