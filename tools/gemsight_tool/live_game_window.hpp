// The game window "Norvane" on the real desktop (the build's native backend), as the live commands
// reach it: the same window manager the program uses, checked before anything is built.
#pragma once

#include "window/window_manager.hpp"

#include <memory>

namespace gemsight::tool {

class LiveGameWindow {
public:
    LiveGameWindow();

    // Raises core::WindowNotFoundError with the program's own not-found text when no window titled
    // "Norvane" exists, the way an automation request is refused.
    void require_window();
    // Brings the window to the front as the one-shot engine does: activate, then show, each
    // followed by 0.3 s when it did something.
    void bring_to_front();

    [[nodiscard]] const std::shared_ptr<window::WindowManager>& manager() const { return manager_; }

private:
    std::shared_ptr<window::WindowManager> manager_;
};

} // namespace gemsight::tool
