// Shared set-up for the tests against the real game window: the display check, `norvane-sim
// window` as a child process, and its state file awaited through inotify.
#pragma once

#include "child_process.hpp"

#include "core/point.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gemsight::testing {

using namespace std::chrono_literals;

// Why the tests cannot run here, or nothing when an X display answers. The test script always
// provides one (GEMSIGHT_TEST_DISPLAY_PROVIDED=1), so there a missing display is a failure.
std::optional<std::string> display_unavailable_reason();

#define GEMSIGHT_REQUIRE_DISPLAY()                                                                           \
    do {                                                                                                     \
        if (const auto reason = ::gemsight::testing::display_unavailable_reason()) {                         \
            if (::gemsight::testing::display_promised()) {                                                   \
                FAIL() << "the test script promised a display, but " << *reason;                             \
            }                                                                                                \
            GTEST_SKIP() << *reason << " (run through scripts/test, or set DISPLAY to an X server with a "   \
                         << "window manager)";                                                               \
        }                                                                                                    \
    } while (false)

bool display_promised();

// A scratch directory removed at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The state file as the game last replaced it; waits use inotify on its directory.
class StateFile {
public:
    explicit StateFile(std::filesystem::path path);
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The file's model, or null when it does not exist yet.
    [[nodiscard]] nlohmann::json read() const;
    // The first model that satisfies `accept`, or null on timeout.
    nlohmann::json wait_for(const std::function<bool(const nlohmann::json&)>& accept,
                            std::chrono::milliseconds timeout = 10s);

private:
    std::filesystem::path path_;
    int inotify_fd_ = -1;
};

struct SimWindowOptions {
    core::Size resolution{1920, 1080};
    int seed = 1;
    int count = 20;
    std::string screen = "essence";
    // More `norvane-sim window` options, as they are typed (`--latency 330-360`, ...).
    std::vector<std::string> extra_args;
    // Set on top of the test's environment (DISPLAY for an X server of the test's own).
    std::map<std::string, std::string> environment;
};

// `norvane-sim window` with a state file, started and awaited until its first frame is on screen.
class SimWindow {
public:
    explicit SimWindow(const SimWindowOptions& options);

    [[nodiscard]] ChildProcess& process() { return *process_; }
    [[nodiscard]] StateFile& state() { return *state_; }
    // The model as the window first showed it.
    [[nodiscard]] const nlohmann::json& initial() const { return initial_; }
    // Sends the signal and returns the exit code (nothing if it did not end in time).
    std::optional<int> stop(int signal_number);

private:
    ScratchDir dir_;
    std::unique_ptr<StateFile> state_;
    std::unique_ptr<ChildProcess> process_;
    nlohmann::json initial_;
};

[[nodiscard]] std::string norvane_sim_path();
[[nodiscard]] std::string gemsight_tool_path();

} // namespace gemsight::testing
