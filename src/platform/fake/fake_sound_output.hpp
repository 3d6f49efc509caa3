// A sound output for tests: records what is played and ends each playback as the test says.
#pragma once

#include "platform/sound_output.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::platform::fake {

class FakeSoundOutput final : public SoundOutput {
public:
    // Reports completion at once, unless fail_with() was called.
    void play_file(const std::filesystem::path& path, PlaybackListener on_done) override;

    // Every later playback fails with this error, as it would without a sound server.
    void fail_with(std::string error);
    [[nodiscard]] std::vector<std::filesystem::path> played() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::filesystem::path> played_;
    std::optional<std::string> failure_;
};

} // namespace gemsight::platform::fake
