// Other C libraries keep their default allocation policy.
#include "platform/frame_memory.hpp"

namespace gemsight::platform {

void keep_frame_buffers_resident() {}

} // namespace gemsight::platform
