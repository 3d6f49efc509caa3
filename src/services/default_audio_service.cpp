// The program's audio service: the cues of the resource directory through this build's sound output.
#include "services/default_audio_service.hpp"

#include "platform/native_sound_output.hpp"
#include "services/audio_service_profile.hpp"
#include "services/wav_audio_service.hpp"

namespace gemsight::services {

std::shared_ptr<AudioService> create_default_audio_service() {
    return std::make_shared<WavAudioService>(build_audio_service_profile(),
                                             platform::create_native_sound_output());
}

} // namespace gemsight::services
