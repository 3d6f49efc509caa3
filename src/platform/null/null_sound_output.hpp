// A sound output that plays nothing: every playback completes at once, silently.
#pragma once

#include "platform/sound_output.hpp"

namespace gemsight::platform {

class NullSoundOutput final : public SoundOutput {
public:
    void play_file(const std::filesystem::path& path, PlaybackListener on_done) override;
};

} // namespace gemsight::platform
