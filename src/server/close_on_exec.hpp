// Keeps the server's sockets and the files it serves from being inherited by programs Gemsight starts
// (the folder opener, a browser): a child holding the listening socket keeps the port taken after
// Gemsight has exited. Internal to this folder.
#pragma once

#include <utility> // before Asio: its awaitable header needs std::exchange

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/file.hpp>

namespace gemsight::server {

// Marks a socket (or acceptor) close-on-exec / not inheritable. Best effort: a failure is logged once.
void close_on_exec(boost::asio::ip::tcp::socket::native_handle_type socket);
// The same for a file opened to be served.
void close_file_on_exec(boost::beast::file::native_handle_type file);

} // namespace gemsight::server
