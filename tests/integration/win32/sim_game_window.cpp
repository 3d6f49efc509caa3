// `norvane-sim.exe window` started by a Windows test, and its state file.
#include "sim_game_window.hpp"

#include <windows.h>

#include <array>
#include <atomic>
#include <sstream>
#include <stdexcept>
#include <string>

namespace gemsight::testing {

namespace {

std::atomic<int> next_scratch{0};

} // namespace

std::filesystem::path norvane_sim_path() {
    return native_path(NORVANE_SIM_PATH);
}
std::filesystem::path gemsight_tool_path() {
    return native_path(GEMSIGHT_TOOL_PATH);
}
std::filesystem::path gemsight_path() {
    return native_path(GEMSIGHT_PATH);
}
std::filesystem::path source_dir() {
    return native_path(GEMSIGHT_SOURCE_DIR);
}

ScratchDir::ScratchDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("gemsight-win32-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(next_scratch++));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

StateFile::StateFile(std::filesystem::path path) : path_(std::move(path)) {
    // Made before the game starts, so no change can slip past between a read and the wait.
    notification_ = FindFirstChangeNotificationW(
        path_.parent_path().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (notification_ == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("FindFirstChangeNotificationW failed (error " +
                                 std::to_string(GetLastError()) + ")");
    }
}

StateFile::~StateFile() {
    FindCloseChangeNotification(notification_);
}

nlohmann::json StateFile::read() const {
    // FILE_SHARE_DELETE: the game replaces the file with MoveFileExW while it may be open here.
    const HANDLE file =
        CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != 0 && got > 0) {
        text.append(buffer.data(), got);
    }
    CloseHandle(file);
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    return parsed.is_discarded() ? nlohmann::json(nullptr) : parsed;
}

nlohmann::json StateFile::wait_for(const std::function<bool(const nlohmann::json&)>& accept,
                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto state = read();
        if (!state.is_null() && accept(state)) {
            return state;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return nullptr;
        }
        if (WaitForSingleObject(notification_, static_cast<DWORD>(left.count())) == WAIT_OBJECT_0) {
            FindNextChangeNotification(notification_);
        }
    }
}

SimGameWindow::SimGameWindow(const SimGameOptions& options) {
    const auto state_path = dir_.path() / "state.json";
    state_ = std::make_unique<StateFile>(state_path);
    const std::string resolution =
        std::to_string(options.resolution.width) + "x" + std::to_string(options.resolution.height);
    process_ = std::make_unique<Win32ChildProcess>(
        std::vector<std::string>{norvane_sim_path().string(), "window", "--resolution", resolution, "--seed",
                                 std::to_string(options.seed), "--count", std::to_string(options.count),
                                 "--screen", options.screen, "--state-file", state_path.string(), "--data",
                                 (source_dir() / "resources" / "data" / "v2").string()});
    const auto ready = process_->wait_for_line_containing("ready: window 0x", 60s);
    if (!ready) {
        throw std::runtime_error("norvane-sim window did not come up: " + process_->all_output() +
                                 process_->error_output());
    }
    std::istringstream words(ready->substr(ready->find("0x") + 2));
    words >> std::hex >> handle_;
    initial_ = state_->wait_for([](const nlohmann::json&) { return true; });
    if (initial_.is_null()) {
        throw std::runtime_error("norvane-sim window wrote no state file");
    }
}

SimGameWindow::~SimGameWindow() {
    if (process_ && !process_->wait_exit(0ms)) {
        close();
    }
}

std::optional<int> SimGameWindow::close() {
    PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle_)), WM_CLOSE, 0, 0);
    return process_->wait_exit(30s);
}

} // namespace gemsight::testing
