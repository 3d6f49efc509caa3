// `norvane-sim window` in a build without a window system: a clear error instead of a window.
#include "sim/app/window_command.hpp"

#include <stdexcept>

namespace gemsight::sim {

int run_window_command(const std::vector<std::string>& /*args*/, std::ostream& /*out*/) {
    throw std::runtime_error("this build has no window system support (configure with GEMSIGHT_WITH_X11=ON "
                             "or GEMSIGHT_WITH_WIN32=ON)");
}

} // namespace gemsight::sim
