// Where the running program's file is, on Linux: procfs's link to it.
#include "config/paths.hpp"

namespace gemsight::config {

std::filesystem::path executable_path() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        // Without procfs the working directory is the best guess left.
        return std::filesystem::current_path() / "gemsight";
    }
    return path;
}

} // namespace gemsight::config
