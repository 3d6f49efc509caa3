#include "scanner/window_forward.hpp"

namespace gemsight::scanner {

void bring_window_forward(core::WindowActions& window_actions, double settle_seconds) {
    for (const auto step :
         {&core::WindowActions::restore, &core::WindowActions::activate, &core::WindowActions::show}) {
        if ((window_actions.*step)()) {
            window_actions.wait(settle_seconds);
        }
    }
}

} // namespace gemsight::scanner
