// Where the two sound cues come from: a sound file each, fixed once made.
#include "services/audio_service_profile.hpp"

#include "config/paths.hpp"

namespace gemsight::services {

AudioServiceProfile build_audio_service_profile() {
    const std::filesystem::path sounds = config::get_resource_dir() / "sounds";
    return AudioServiceProfile{
        .enable_sound = SoundResource{sounds / "enable.wav"},
        .disable_sound = SoundResource{sounds / "disable.wav"},
    };
}

} // namespace gemsight::services
