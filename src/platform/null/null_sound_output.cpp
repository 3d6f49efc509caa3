// A sound output that plays nothing: every playback completes at once, silently.
#include "platform/null/null_sound_output.hpp"

namespace gemsight::platform {

void NullSoundOutput::play_file(const std::filesystem::path& path, PlaybackListener on_done) {
    if (on_done) {
        on_done(PlaybackReport{.path = path});
    }
}

} // namespace gemsight::platform
