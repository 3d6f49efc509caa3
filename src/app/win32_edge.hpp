// Microsoft Edge as Gemsight's UI window on Windows: finding it, starting it in app mode inside a job
// that ends with Gemsight, closing its windows, and keeping their title the UI window's.
#pragma once

#include "app/ui_window.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace gemsight::app {

// msedge.exe as the system registers it (App Paths), or in its usual install folders; nothing when
// Edge is not installed.
[[nodiscard]] std::optional<std::filesystem::path> find_edge();

// A running Edge started by Gemsight. Its job kills Edge and everything Edge started when the object
// goes, so no browser outlives Gemsight.
// Handles are kept as void* so that this header does not bring <windows.h> (and its ERROR macro) along.
class EdgeProcess {
public:
    EdgeProcess(void* job, void* process, unsigned long process_id);
    ~EdgeProcess();
    EdgeProcess(EdgeProcess&& other) noexcept;
    EdgeProcess& operator=(EdgeProcess&&) = delete;
    EdgeProcess(const EdgeProcess&) = delete;
    EdgeProcess& operator=(const EdgeProcess&) = delete;

    [[nodiscard]] void* handle() const { return process_; }
    [[nodiscard]] unsigned long id() const { return process_id_; }
    // Asks Edge's windows to close (WM_CLOSE), waits a little for Edge to end, then ends the job.
    void close_windows() const;

private:
    void* job_ = nullptr;
    void* process_ = nullptr;
    unsigned long process_id_ = 0;
};

// Starts Edge in app mode at the options' size, with `profile_dir` as its profile. Throws
// PlatformError when it cannot be started.
[[nodiscard]] EdgeProcess start_edge_app(const std::filesystem::path& edge, const std::string& url,
                                         const UiWindowOptions& options,
                                         const std::filesystem::path& profile_dir);

// While it lives, every top-level window of the process that takes another title is given `title`
// back, so the UI window is known by its title while the page shows its own. Its events arrive through
// the message queue of the thread that made it, which must pump messages.
class TitleKeeper {
public:
    TitleKeeper(unsigned long process_id, const std::string& title);
    ~TitleKeeper();
    TitleKeeper(const TitleKeeper&) = delete;
    TitleKeeper& operator=(const TitleKeeper&) = delete;

private:
    void* hook_ = nullptr; // HWINEVENTHOOK
};

} // namespace gemsight::app
