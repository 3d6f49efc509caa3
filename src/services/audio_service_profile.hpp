// Where the two sound cues come from: a sound file each, fixed once made.
#pragma once

#include <filesystem>

namespace gemsight::services {

struct SoundResource {
    const std::filesystem::path path;
};

struct AudioServiceProfile {
    const SoundResource enable_sound;
    const SoundResource disable_sound;
};

// sounds/enable.wav and sounds/disable.wav in the resource directory.
[[nodiscard]] AudioServiceProfile build_audio_service_profile();

} // namespace gemsight::services
