// Native sound of a build without a sound backend: silence.
#include "platform/native_sound_output.hpp"
#include "platform/null/null_sound_output.hpp"

namespace gemsight::platform {

std::shared_ptr<SoundOutput> create_native_sound_output() {
    return std::make_shared<NullSoundOutput>();
}

} // namespace gemsight::platform
