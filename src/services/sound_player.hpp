// Plays one sound file through the platform's sound output, checking first that the file is there.
#pragma once

#include "platform/sound_output.hpp"
#include "services/audio_service_profile.hpp"

#include <memory>

namespace gemsight::services {

class SoundPlayer {
public:
    // Never fails; a missing file is logged at WARNING, a failed check at ERROR.
    SoundPlayer(SoundResource resource, std::shared_ptr<platform::SoundOutput> output);

    // Starts the sound and returns at once, cutting off any sound the output is playing. A missing file
    // is a WARNING and no sound. Throws when the file cannot be checked or the output refuses the
    // sound; a playback that fails later, on the output's thread, is logged there at ERROR.
    void play() const;

    [[nodiscard]] const SoundResource& resource() const { return resource_; }

private:
    SoundResource resource_;
    std::shared_ptr<platform::SoundOutput> output_;
};

// "Failed to play sound: {error}" at ERROR: how every failing playback ends.
void log_sound_failure(const std::string& error);

} // namespace gemsight::services
