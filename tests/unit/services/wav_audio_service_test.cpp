#include "services/wav_audio_service.hpp"

#include "config/paths.hpp"
#include "logging/log_core.hpp"
#include "platform/fake/fake_sound_output.hpp"
#include "services/default_audio_service.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace gemsight::services {
namespace {

namespace fs = std::filesystem;
using logging::LogLevel;

class LogCapture {
public:
    LogCapture() : id_(logging::log_core().add_sink(sink_, LogLevel::TRACE)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<std::pair<LogLevel, std::string>> lines() const {
        std::vector<std::pair<LogLevel, std::string>> out;
        for (const auto& record : sink_->records()) {
            out.emplace_back(record.level, record.message);
        }
        return out;
    }

private:
    std::shared_ptr<logging::testing_support::CapturingSink> sink_ =
        std::make_shared<logging::testing_support::CapturingSink>();
    logging::SinkId id_;
};

class ScratchSounds {
public:
    ScratchSounds() {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("gemsight_audio_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    ~ScratchSounds() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    ScratchSounds(const ScratchSounds&) = delete;
    ScratchSounds& operator=(const ScratchSounds&) = delete;

    [[nodiscard]] fs::path file(const std::string& name, bool create) const {
        const fs::path path = dir_ / name;
        if (create) {
            std::ofstream(path) << "RIFF";
        }
        return path;
    }

private:
    fs::path dir_;
};

using Lines = std::vector<std::pair<LogLevel, std::string>>;

TEST(WavAudioService, PlaysEachCueFromItsFile) {
    ScratchSounds sounds;
    const AudioServiceProfile profile{{sounds.file("on.wav", true)}, {sounds.file("off.wav", true)}};
    auto output = std::make_shared<platform::fake::FakeSoundOutput>();
    LogCapture capture;
    WavAudioService audio(profile, output);
    audio.play_enable();
    audio.play_disable();
    EXPECT_EQ(output->played(),
              (std::vector<fs::path>{profile.enable_sound.path, profile.disable_sound.path}));
    EXPECT_EQ(capture.lines(),
              (Lines{{LogLevel::DEBUG, "Playing enable sound"}, {LogLevel::DEBUG, "Playing disable sound"}}));
}

TEST(WavAudioService, AMissingFileWarnsAtConstructionAndAtEachPlay) {
    ScratchSounds sounds;
    const AudioServiceProfile profile{{sounds.file("on.wav", true)}, {sounds.file("off.wav", false)}};
    const std::string missing = profile.disable_sound.path.string();
    auto output = std::make_shared<platform::fake::FakeSoundOutput>();
    LogCapture capture;
    WavAudioService audio(profile, output);
    EXPECT_EQ(capture.lines(), (Lines{{LogLevel::WARNING, "Sound resource not found: " + missing}}));
    audio.play_disable();
    audio.play_enable(); // the other cue still plays
    EXPECT_EQ(output->played(), std::vector<fs::path>{profile.enable_sound.path});
    EXPECT_EQ(capture.lines(), (Lines{{LogLevel::WARNING, "Sound resource not found: " + missing},
                                      {LogLevel::DEBUG, "Playing disable sound"},
                                      {LogLevel::WARNING, "Cannot play sound, file not found: " + missing},
                                      {LogLevel::DEBUG, "Playing enable sound"}}));
}

TEST(WavAudioService, FailuresOfTheSoundSystemAreErrorLinesNeverExceptions) {
    ScratchSounds sounds;
#ifdef _WIN32
    GTEST_SKIP() << "no file name makes the existence check fail on Windows: too long or wildcard names "
                    "read as missing";
#endif
    // A name longer than any file system allows: even the check for the file fails.
    const fs::path unreadable = sounds.file(std::string(300, 'x') + ".wav", false);
    const AudioServiceProfile profile{{sounds.file("on.wav", true)}, {unreadable}};
    auto output = std::make_shared<platform::fake::FakeSoundOutput>();
    output->fail_with("cannot connect to the sound server: Connection refused");
    LogCapture capture;
    WavAudioService audio(profile, output);
    EXPECT_NO_THROW(audio.play_enable());
    EXPECT_NO_THROW(audio.play_disable());
    const Lines lines = capture.lines();
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[0].first, LogLevel::ERROR);
    EXPECT_TRUE(
        lines[0].second.starts_with("Unexpected error checking sound resource " + unreadable.string() + ": "))
        << lines[0].second;
    EXPECT_EQ(lines[1], (std::pair{LogLevel::DEBUG, std::string("Playing enable sound")}));
    EXPECT_EQ(lines[2],
              (std::pair{LogLevel::ERROR, std::string("Failed to play sound: cannot connect to the sound "
                                                      "server: Connection refused")}));
    EXPECT_EQ(lines[3], (std::pair{LogLevel::DEBUG, std::string("Playing disable sound")}));
    EXPECT_EQ(lines[4].first, LogLevel::ERROR);
    EXPECT_TRUE(lines[4].second.starts_with("Failed to play sound: ")) << lines[4].second;
}

TEST(AudioServiceProfile, TheDefaultCuesLieInTheResourceDirectory) {
    const AudioServiceProfile profile = build_audio_service_profile();
    EXPECT_EQ(profile.enable_sound.path, config::get_resource_dir() / "sounds" / "enable.wav");
    EXPECT_EQ(profile.disable_sound.path, config::get_resource_dir() / "sounds" / "disable.wav");
    EXPECT_TRUE(fs::exists(profile.enable_sound.path));
    EXPECT_TRUE(fs::exists(profile.disable_sound.path));

    LogCapture capture;
    const auto service = create_default_audio_service();
    EXPECT_NE(dynamic_cast<WavAudioService*>(service.get()), nullptr);
    EXPECT_TRUE(capture.lines().empty()); // both files found
}

} // namespace
} // namespace gemsight::services
