// A sound output for tests: records what is played and ends each playback as the test says.
#include "platform/fake/fake_sound_output.hpp"

namespace gemsight::platform::fake {

void FakeSoundOutput::play_file(const std::filesystem::path& path, PlaybackListener on_done) {
    PlaybackReport report{.path = path};
    {
        std::lock_guard lock(mutex_);
        played_.push_back(path);
        if (failure_) {
            report.outcome = PlaybackOutcome::failed;
            report.error = *failure_;
        }
    }
    if (on_done) {
        on_done(report);
    }
}

void FakeSoundOutput::fail_with(std::string error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

std::vector<std::filesystem::path> FakeSoundOutput::played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

} // namespace gemsight::platform::fake
