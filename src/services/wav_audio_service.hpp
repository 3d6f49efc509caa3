// The audio service the program uses: the enable and disable cues, each a sound file played by a player.
#pragma once

#include "services/audio_service.hpp"
#include "services/audio_service_profile.hpp"
#include "services/sound_player.hpp"

#include <memory>

namespace gemsight::services {

// Keeps no state that changes, so any thread may play a cue.
class WavAudioService final : public AudioService {
public:
    WavAudioService(const AudioServiceProfile& profile, const std::shared_ptr<platform::SoundOutput>& output);

    void play_enable() override;
    void play_disable() override;

private:
    static void play(const SoundPlayer& player);

    SoundPlayer enable_player_;
    SoundPlayer disable_player_;
};

} // namespace gemsight::services
