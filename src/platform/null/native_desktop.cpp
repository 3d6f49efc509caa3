// Native desktop of a headless build: the null backend.
#include "platform/native_desktop.hpp"
#include "platform/null/null_desktop.hpp"

namespace gemsight::platform {

std::shared_ptr<Desktop> create_native_desktop() {
    return std::make_shared<NullDesktop>();
}

} // namespace gemsight::platform
