// The sound backend this build was configured with (PulseAudio, or silence).
#pragma once

#include "platform/sound_output.hpp"

#include <memory>

namespace gemsight::platform {

// Never fails: a missing sound server shows up as failed playbacks.
std::shared_ptr<SoundOutput> create_native_sound_output();

} // namespace gemsight::platform
