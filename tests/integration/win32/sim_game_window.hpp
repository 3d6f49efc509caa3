// `norvane-sim.exe window` started by a Windows test, and its state file read back and awaited
// through directory change notifications.
#pragma once

#include "win32_child_process.hpp"

#include "core/point.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace gemsight::testing {

using namespace std::chrono_literals;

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

// The state file as the game last replaced it.
class StateFile {
public:
    explicit StateFile(std::filesystem::path path);
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The file's model, or null when it does not exist (yet). Opened so that the game can still
    // replace it meanwhile.
    [[nodiscard]] nlohmann::json read() const;
    // The first model that satisfies `accept`, or null on timeout.
    nlohmann::json wait_for(const std::function<bool(const nlohmann::json&)>& accept,
                            std::chrono::milliseconds timeout = 20s);

private:
    std::filesystem::path path_;
    void* notification_ = nullptr; // a change notification on the file's directory
};

struct SimGameOptions {
    core::Size resolution{1920, 1080};
    int seed = 1;
    int count = 20;
    std::string screen = "essence";
};

// The game window, started and awaited until its first frame is on screen.
class SimGameWindow {
public:
    explicit SimGameWindow(const SimGameOptions& options);
    ~SimGameWindow();

    [[nodiscard]] std::uint64_t handle() const { return handle_; }
    [[nodiscard]] StateFile& state() { return *state_; }
    [[nodiscard]] const nlohmann::json& initial() const { return initial_; }
    [[nodiscard]] Win32ChildProcess& process() { return *process_; }
    // Closes the window as its close button does and returns the exit code.
    std::optional<int> close();

private:
    ScratchDir dir_;
    std::unique_ptr<StateFile> state_;
    std::unique_ptr<Win32ChildProcess> process_;
    std::uint64_t handle_ = 0;
    nlohmann::json initial_;
};

[[nodiscard]] std::filesystem::path norvane_sim_path();
[[nodiscard]] std::filesystem::path gemsight_tool_path();
[[nodiscard]] std::filesystem::path gemsight_path();
[[nodiscard]] std::filesystem::path source_dir();

} // namespace gemsight::testing
