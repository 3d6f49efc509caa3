// Close-on-exec on POSIX systems: FD_CLOEXEC on the descriptor.
#include "server/close_on_exec.hpp"

#include "server/server_log.hpp"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace gemsight::server {

namespace {

void set_cloexec(int fd) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) != 0) {
        return;
    }
    if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) {
            server_error_log().warning("Cannot set close-on-exec on descriptor " + std::to_string(fd) + ": " +
                                       std::strerror(errno));
        }
    }
}

} // namespace

void close_on_exec(boost::asio::ip::tcp::socket::native_handle_type socket) {
    set_cloexec(socket);
}

void close_file_on_exec(boost::beast::file::native_handle_type file) {
    set_cloexec(file);
}

} // namespace gemsight::server
