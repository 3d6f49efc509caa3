// Native sound of a PulseAudio build.
#include "platform/native_sound_output.hpp"
#include "platform/pulse/pulse_sound_output.hpp"

namespace gemsight::platform {

std::shared_ptr<SoundOutput> create_native_sound_output() {
    return std::make_shared<pulse::PulseSoundOutput>();
}

} // namespace gemsight::platform
