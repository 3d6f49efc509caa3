// The standard streams on POSIX systems: file descriptors, SIGPIPE.
#include "logging/process_streams.hpp"
#include "logging/sinks.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace gemsight::logging {

bool stream_is_open(std::FILE* stream) {
    if (stream == nullptr) {
        return false;
    }
    const int fd = fileno(stream);
    return fd >= 0 && fcntl(fd, F_GETFD) != -1;
}

// A terminal stopped with Ctrl-S blocks too, but only for as long as the user means it to.
bool stream_may_block_writers(std::FILE* /*stream*/) {
    return false;
}

// Writing to a console pipe whose reader has gone raises SIGPIPE, which would end the process; with
// the signal ignored the write just fails and the console sink drops the record.
void ignore_broken_pipes() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
}

// Close-on-exec from the start: programs Gemsight starts (the folder opener, a browser) must not
// inherit the log file.
std::FILE* open_for_append(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "ab");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

bool stream_is_terminal(std::FILE* stream) {
    if (stream == nullptr) {
        return false;
    }
    const int fd = fileno(stream);
    return fd >= 0 && isatty(fd) == 1;
}

bool process_has_stderr() {
    const int fd = fileno(stderr);
    return fd >= 0 && fcntl(fd, F_GETFD) != -1;
}

} // namespace gemsight::logging
