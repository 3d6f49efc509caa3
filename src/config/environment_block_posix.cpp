// The environment block on POSIX systems: the C library's environ array.
#include "config/environment_block.hpp"

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX, not declared by <unistd.h> in C++

namespace gemsight::config {

std::vector<std::string> environment_block() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

} // namespace gemsight::config
