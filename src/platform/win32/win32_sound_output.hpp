// Sound cues on Windows: PlaySoundW plays a WAV file asynchronously, a new sound cutting the old one.
#pragma once

#include "platform/sound_output.hpp"

namespace gemsight::platform::win32 {

// PlaySoundW with SND_ASYNC returns as soon as the system has taken the file and does not say when
// the sound ends, so a playback is reported on the caller's thread when it starts: `completed` once
// the system plays it, `failed` with the system's reason when it refused. The system itself cuts off
// a sound still playing when the next one starts.
class Win32SoundOutput final : public SoundOutput {
public:
    void play_file(const std::filesystem::path& path, PlaybackListener on_done) override;
};

} // namespace gemsight::platform::win32
