// The audio service the program uses: the enable and disable cues, each a sound file played by a player.
#include "services/wav_audio_service.hpp"

#include "logging/logger.hpp"

#include <exception>

namespace gemsight::services {

WavAudioService::WavAudioService(const AudioServiceProfile& profile,
                                 const std::shared_ptr<platform::SoundOutput>& output)
    : enable_player_(profile.enable_sound, output), disable_player_(profile.disable_sound, output) {}

void WavAudioService::play_enable() {
    logging::logger().debug("Playing enable sound");
    play(enable_player_);
}

void WavAudioService::play_disable() {
    logging::logger().debug("Playing disable sound");
    play(disable_player_);
}

void WavAudioService::play(const SoundPlayer& player) {
    try {
        player.play();
    } catch (const std::exception& e) {
        log_sound_failure(e.what());
    } catch (...) {
        log_sound_failure("unknown error");
    }
}

} // namespace gemsight::services
