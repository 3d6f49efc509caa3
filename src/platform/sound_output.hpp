// Plays sound files in the background: one at a time, a new one cutting off the one playing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace gemsight::platform {

enum class PlaybackOutcome { completed, cut_off, failed };

// How one playback ended.
struct PlaybackReport {
    std::filesystem::path path;
    PlaybackOutcome outcome = PlaybackOutcome::completed;
    std::string error;               // why it failed; empty otherwise
    std::uint64_t frames_played = 0; // sample frames handed to the sound system
};

// Runs once a playback has ended, however it ended: usually on the playback thread, but on the
// caller's thread for a sound cut off before it started, or for an output that plays nothing. It
// must not block.
using PlaybackListener = std::function<void(const PlaybackReport&)>;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing the WAV file at `path` and returns at once; a sound still playing, or still
    // waiting to start, is cut off. Failures (no sound server, an unreadable file) arrive through
    // `on_done`, never as an exception, and never hold up the caller.
    virtual void play_file(const std::filesystem::path& path, PlaybackListener on_done) = 0;
};

} // namespace gemsight::platform
