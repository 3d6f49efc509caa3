// Plays one sound file through the platform's sound output, checking first that the file is there.
#include "services/sound_player.hpp"

#include "core/utf8_path.hpp"

#include "logging/logger.hpp"

#include <system_error>

namespace gemsight::services {

SoundPlayer::SoundPlayer(SoundResource resource, std::shared_ptr<platform::SoundOutput> output)
    : resource_(std::move(resource)), output_(std::move(output)) {
    const auto& log = logging::logger();
    std::error_code error;
    const bool exists = std::filesystem::exists(resource_.path, error);
    if (error) {
        log.error("Unexpected error checking sound resource {}: {}", core::utf8_text(resource_.path),
                  error.message());
    } else if (!exists) {
        log.warning("Sound resource not found: {}", core::utf8_text(resource_.path));
    }
}

void SoundPlayer::play() const {
    if (!std::filesystem::exists(resource_.path)) { // throws when the check itself fails
        logging::logger().warning("Cannot play sound, file not found: {}", core::utf8_text(resource_.path));
        return;
    }
    output_->play_file(resource_.path, [](const platform::PlaybackReport& report) {
        if (report.outcome == platform::PlaybackOutcome::failed) {
            log_sound_failure(report.error);
        }
    });
}

void log_sound_failure(const std::string& error) {
    logging::logger().error("Failed to play sound: {}", error);
}

} // namespace gemsight::services
