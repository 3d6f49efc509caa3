// Sound playback through PulseAudio's simple API, on a playback thread of its own.
#pragma once

#include "platform/sound_output.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace gemsight::platform::pulse {

// Connecting to the sound server happens on the playback thread: without a server it fails after
// about 0.1 s, which a caller on the server thread must not wait for. Each playback opens its own
// stream, so a server that comes or goes between cues is picked up.
class PulseSoundOutput final : public SoundOutput {
public:
    // Runs on the playback thread once the sound server has taken the first samples of a sound.
    using StartListener = std::function<void(const std::filesystem::path&)>;

    // `server`: a PulseAudio server address such as "unix:/run/user/1000/pulse/native"; empty means
    // the default lookup ($PULSE_SERVER, the user's runtime directory).
    explicit PulseSoundOutput(std::string server = {}, StartListener on_started = {});
    // Cuts off a playback in progress and waits for the playback thread to end.
    ~PulseSoundOutput() override;
    PulseSoundOutput(const PulseSoundOutput&) = delete;
    PulseSoundOutput& operator=(const PulseSoundOutput&) = delete;

    void play_file(const std::filesystem::path& path, PlaybackListener on_done) override;

private:
    struct Request {
        std::filesystem::path path;
        PlaybackListener on_done;
    };

    void run();
    PlaybackReport play(const std::filesystem::path& path);
    // True once a newer request or the destructor wants the current playback to end.
    [[nodiscard]] bool interrupted();
    // Waits up to `limit` for that; true when it came.
    [[nodiscard]] bool wait_until_interrupted(std::chrono::microseconds limit);

    std::string server_;
    StartListener on_started_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> pending_;
    bool stopping_ = false;
    std::thread worker_; // started by the first play_file
};

} // namespace gemsight::platform::pulse
