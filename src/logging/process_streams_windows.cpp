// The standard streams on Windows: C runtime descriptors over Win32 handles; no SIGPIPE exists
// (a write to a closed pipe just fails).
#include "logging/process_streams.hpp"
#include "logging/sinks.hpp"

#include <windows.h>

#include <io.h>

namespace gemsight::logging {

namespace {

bool descriptor_has_handle(int fd) {
    if (fd < 0) {
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    // A GUI-subsystem process without a console has descriptors whose handle is -2 or invalid.
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && handle != reinterpret_cast<HANDLE>(-2);
}

} // namespace

bool stream_is_open(std::FILE* stream) {
    return stream != nullptr && descriptor_has_handle(::_fileno(stream));
}

void ignore_broken_pipes() {}

std::FILE* open_for_append(const std::filesystem::path& path) {
    return ::_wfopen(path.c_str(), L"ab");
}

bool stream_is_terminal(std::FILE* stream) {
    if (stream == nullptr) {
        return false;
    }
    const int fd = ::_fileno(stream);
    return fd >= 0 && ::_isatty(fd) != 0;
}

bool process_has_stderr() {
    return descriptor_has_handle(::_fileno(stderr));
}

} // namespace gemsight::logging
