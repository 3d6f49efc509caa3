// `norvane-sim window` in a build without X11: a clear error instead of a window.
#include "sim/app/window_command.hpp"

#include <stdexcept>

namespace gemsight::sim {

int run_window_command(const std::vector<std::string>& /*args*/, std::ostream& /*out*/) {
    throw std::runtime_error("this build has no X11 support (configure with GEMSIGHT_WITH_X11=ON)");
}

} // namespace gemsight::sim
