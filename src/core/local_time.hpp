// The broken-down local time of a time_t, thread-safe on every system: localtime_r where POSIX has
// it, localtime_s (the same thing with its arguments swapped) on Windows.
#pragma once

#include <ctime>

namespace gemsight::core {

[[nodiscard]] inline std::tm local_time(std::time_t seconds) {
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &seconds);
#else
    ::localtime_r(&seconds, &local);
#endif
    return local;
}

} // namespace gemsight::core
