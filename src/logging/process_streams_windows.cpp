// The standard streams on Windows: C runtime descriptors over Win32 handles; no SIGPIPE exists
// (a write to a closed pipe just fails).
#include "logging/process_streams.hpp"
#include "logging/sinks.hpp"

#include <windows.h>

#include <io.h>

#include <cerrno>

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

bool stream_may_block_writers(std::FILE* stream) {
    if (!stream_is_open(stream)) {
        return false;
    }
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))), &mode) != 0;
}

void ignore_broken_pipes() {}

std::FILE* open_for_append(const std::filesystem::path& path) {
    // "N": the C runtime opens the handle non-inheritable, so a program the process starts (the
    // file manager, the browser) does not keep the log file open.
    std::FILE* file = ::_wfopen(path.c_str(), L"abN");
    if (file == nullptr) {
        return nullptr;
    }
    // Some runtimes ignore "N": the handle itself is made non-inheritable as well.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    if (handle != INVALID_HANDLE_VALUE && SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0) == 0) {
        const DWORD error = GetLastError();
        std::fclose(file);
        SetLastError(error);
        errno = EACCES;
        return nullptr;
    }
    return file;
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
