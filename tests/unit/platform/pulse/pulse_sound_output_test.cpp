#include "platform/pulse/pulse_sound_output.hpp"

#include "platform/wav_file.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

namespace gemsight::platform::pulse {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: only a broken playback thread gets near it.
constexpr auto REPORT_WAIT = 20s;

fs::path scratch_dir(const std::string& purpose) {
    static std::atomic<int> counter{0};
    const fs::path dir =
        fs::temp_directory_path() /
        ("gemsight_" + purpose + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir);
    return dir;
}

// A 16-bit mono tone of the given length.
void write_tone(const fs::path& path, double seconds) {
    constexpr std::uint32_t rate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    put32(36 + frames * 2);
    out << "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out << "data";
    put32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
    }
}

// A private PulseAudio server with a null sink, in a runtime directory of its own, so the test
// neither needs nor disturbs any other sound server. Daemonised, it returns once it is ready.
class PrivateSoundServer {
public:
    PrivateSoundServer() : runtime_dir_(scratch_dir("pulse")) {
        const std::string command =
            "XDG_RUNTIME_DIR='" + runtime_dir_.string() + "' HOME='" + runtime_dir_.string() +
            "' pulseaudio -n --daemonize=yes --use-pid-file=yes --exit-idle-time=60 --system=false"
            " --load=module-native-protocol-unix"
            " --load='module-null-sink sink_name=nullsink' --load=module-always-sink" +
            " >'" + (runtime_dir_ / "pulse.log").string() + "' 2>&1";
        started_ = std::system(command.c_str()) == 0;
        std::ifstream pid_file(runtime_dir_ / "pulse" / "pid");
        pid_file >> pid_;
    }
    ~PrivateSoundServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
        }
        std::error_code ec;
        fs::remove_all(runtime_dir_, ec);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    [[nodiscard]] bool running() const { return started_ && pid_ > 0; }
    [[nodiscard]] std::string address() const {
        return "unix:" + (runtime_dir_ / "pulse" / "native").string();
    }
    [[nodiscard]] std::string log() const {
        std::ifstream in(runtime_dir_ / "pulse.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path runtime_dir_;
    bool started_ = false;
    pid_t pid_ = 0;
};

bool have_pulseaudio() {
    return std::system("command -v pulseaudio >/dev/null 2>&1") == 0;
}

class PulseSoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_pulseaudio()) {
            if (std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED") != nullptr) {
                FAIL() << "pulseaudio is not installed (scripts/install-deps installs it)";
            }
            GTEST_SKIP() << "pulseaudio is not installed";
        }
        server_.emplace();
        ASSERT_TRUE(server_->running()) << server_->log();
    }

    std::optional<PrivateSoundServer> server_;
    fs::path dir_ = scratch_dir("cues");
};

// Collects one playback report.
struct ReportSlot {
    std::promise<PlaybackReport> promise;
    std::future<PlaybackReport> future = promise.get_future();
    PlaybackListener listener() {
        return [this](const PlaybackReport& report) { promise.set_value(report); };
    }
    PlaybackReport wait() {
        if (future.wait_for(REPORT_WAIT) != std::future_status::ready) {
            ADD_FAILURE() << "no playback report";
            return {};
        }
        return future.get();
    }
};

TEST_F(PulseSoundOutputTest, ACuePlaysToTheEndIntoTheNullSink) {
    const fs::path cue = fs::path(GEMSIGHT_SOURCE_DIR) / "resources/sounds/enable.wav";
    PulseSoundOutput output(server_->address());
    ReportSlot slot;
    output.play_file(cue, slot.listener());
    const PlaybackReport report = slot.wait();
    EXPECT_EQ(report.outcome, PlaybackOutcome::completed) << report.error;
    EXPECT_EQ(report.frames_played, read_wav_info(cue).frame_count());
    EXPECT_EQ(report.path, cue);
}

TEST_F(PulseSoundOutputTest, ANewCueCutsOffTheOnePlaying) {
    const fs::path long_cue = dir_ / "long.wav";
    const fs::path short_cue = dir_ / "short.wav";
    write_tone(long_cue, 10.0);
    write_tone(short_cue, 0.1);
    std::promise<void> long_started;
    PulseSoundOutput output(server_->address(), [&](const fs::path& path) {
        if (path == long_cue) {
            long_started.set_value();
        }
    });
    ReportSlot first;
    ReportSlot second;
    output.play_file(long_cue, first.listener());
    ASSERT_EQ(long_started.get_future().wait_for(REPORT_WAIT), std::future_status::ready);
    output.play_file(short_cue, second.listener());
    const PlaybackReport cut = first.wait();
    EXPECT_EQ(cut.outcome, PlaybackOutcome::cut_off);
    EXPECT_GT(cut.frames_played, 0U);
    EXPECT_LT(cut.frames_played, read_wav_info(long_cue).frame_count());
    const PlaybackReport played = second.wait();
    EXPECT_EQ(played.outcome, PlaybackOutcome::completed) << played.error;
    EXPECT_EQ(played.frames_played, read_wav_info(short_cue).frame_count());
}

TEST_F(PulseSoundOutputTest, ACueWaitingToStartIsCutOffToo) {
    const fs::path cue = fs::path(GEMSIGHT_SOURCE_DIR) / "resources/sounds/enable.wav";
    PulseSoundOutput output(server_->address());
    ReportSlot slots[3];
    for (auto& slot : slots) {
        output.play_file(cue, slot.listener());
    }
    // However far the first two got, each was cut off, and only the last plays to the end.
    EXPECT_EQ(slots[0].wait().outcome, PlaybackOutcome::cut_off);
    EXPECT_EQ(slots[1].wait().outcome, PlaybackOutcome::cut_off);
    const PlaybackReport last = slots[2].wait();
    EXPECT_EQ(last.outcome, PlaybackOutcome::completed) << last.error;
    EXPECT_EQ(last.frames_played, read_wav_info(cue).frame_count());
}

TEST_F(PulseSoundOutputTest, DestroyingTheOutputEndsAPlaybackInProgress) {
    const fs::path long_cue = dir_ / "long.wav";
    write_tone(long_cue, 30.0);
    ReportSlot slot;
    {
        PulseSoundOutput output(server_->address());
        output.play_file(long_cue, slot.listener());
    }
    EXPECT_EQ(slot.wait().outcome, PlaybackOutcome::cut_off);
}

TEST(PulseSoundOutput, WithoutASoundServerPlaybackFailsOffTheCallersThread) {
    const fs::path dir = scratch_dir("nosound");
    PulseSoundOutput output("unix:" + (dir / "no-such-server").string());
    // The listener cannot finish before play_file has returned: were the connection attempted on the
    // caller's thread, the report would never come.
    std::promise<void> returned;
    std::shared_future<void> play_returned = returned.get_future().share();
    ReportSlot slot;
    output.play_file(fs::path(GEMSIGHT_SOURCE_DIR) / "resources/sounds/disable.wav",
                     [&slot, play_returned](const PlaybackReport& report) {
                         if (play_returned.wait_for(REPORT_WAIT) == std::future_status::ready) {
                             slot.promise.set_value(report);
                         }
                     });
    returned.set_value();
    const PlaybackReport report = slot.wait();
    EXPECT_EQ(report.outcome, PlaybackOutcome::failed);
    EXPECT_TRUE(report.error.starts_with("cannot connect to the sound server: ")) << report.error;
    fs::remove_all(dir);
}

TEST(PulseSoundOutput, AnUnreadableFileFailsWithItsReason) {
    const fs::path dir = scratch_dir("badcue");
    std::ofstream(dir / "text.wav") << "not a sound";
    PulseSoundOutput output("unix:" + (dir / "no-such-server").string());
    for (const auto& [path, error] :
         {std::pair{dir / "missing.wav", "cannot open " + (dir / "missing.wav").string()},
          std::pair{dir / "text.wav", std::string("not a WAV file")}}) {
        ReportSlot slot;
        output.play_file(path, slot.listener());
        const PlaybackReport report = slot.wait();
        EXPECT_EQ(report.outcome, PlaybackOutcome::failed);
        EXPECT_EQ(report.error, error);
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace gemsight::platform::pulse
