// Builds without the web view: every run is headless.
#include "app/ui_window.hpp"

namespace gemsight::app {

std::unique_ptr<UiWindow> make_native_ui_window(const UiWindowOptions& /*options*/) {
    return nullptr;
}

} // namespace gemsight::app
