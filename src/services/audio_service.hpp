// The sound cues an automation plays: one when a task starts (or the claimer succeeds), one when it
// is stopped. Callers never see a failure from here.
#pragma once

#include <atomic>

namespace gemsight::services {

class AudioService {
public:
    virtual ~AudioService() = default;
    // Both return at once and never raise; a failure is logged by the implementation.
    virtual void play_enable() = 0;
    virtual void play_disable() = 0;
};

// Plays nothing: for headless runs, tools and tests that only care that a cue was asked for.
class NullAudioService final : public AudioService {
public:
    void play_enable() override { ++enable_count_; }
    void play_disable() override { ++disable_count_; }

    [[nodiscard]] int enable_count() const { return enable_count_; }
    [[nodiscard]] int disable_count() const { return disable_count_; }

private:
    std::atomic<int> enable_count_{0};
    std::atomic<int> disable_count_{0};
};

} // namespace gemsight::services
