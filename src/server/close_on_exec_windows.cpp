// Not inheritable on Windows: the handle's inherit flag cleared.
#include "server/close_on_exec.hpp"

#include "server/server_log.hpp"

#include <windows.h>

#include <atomic>
#include <string>

namespace gemsight::server {

namespace {

void clear_inherit(HANDLE handle) {
    if (::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0) == 0) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) {
            server_error_log().warning("Cannot make a handle non-inheritable: error " +
                                       std::to_string(::GetLastError()));
        }
    }
}

} // namespace

void close_on_exec(boost::asio::ip::tcp::socket::native_handle_type socket) {
    // A socket is a handle; Asio wraps it in its own type on Windows.
    clear_inherit(reinterpret_cast<HANDLE>(static_cast<SOCKET>(socket)));
}

void close_file_on_exec(boost::beast::file::native_handle_type file) {
    clear_inherit(file);
}

} // namespace gemsight::server
