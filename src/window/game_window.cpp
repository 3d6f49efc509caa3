// The game's window titles and manager factory.
#include "window/game_window.hpp"

namespace gemsight::window {

const std::vector<std::string>& SUPPORTED_WINDOW_TITLES() {
    static const std::vector<std::string> titles{"Norvane"};
    return titles;
}

std::shared_ptr<WindowManager> create_game_window_manager(std::shared_ptr<platform::Desktop> desktop) {
    return std::make_shared<WindowManager>(std::move(desktop), SUPPORTED_WINDOW_TITLES());
}

} // namespace gemsight::window
