// The server's sockets are close-on-exec: a program Gemsight starts while serving must not keep the
// listening port (nor a client's connection) after Gemsight has gone.
#include "server/http_server.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace gemsight::server {
namespace {

// The descriptors of this process whose local address has `port`: the server's acceptors and the
// connections it accepted (a client's own socket has a port of its own).
std::vector<int> descriptors_bound_to(std::uint16_t port) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            continue;
        }
        std::uint16_t local_port = 0;
        if (address.ss_family == AF_INET) {
            local_port = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
        } else if (address.ss_family == AF_INET6) {
            local_port = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
        }
        if (local_port == port) {
            found.push_back(fd);
        }
    }
    return found;
}

TEST(ServerSockets, AcceptorsAndAcceptedConnectionsAreCloseOnExec) {
    Router routes;
    routes.get("/ping", [](const Request&) { return Response::text("pong"); });
    ServerOptions options;
    options.host = "localhost"; // both loopback acceptors where the machine has them
    HttpServer server(options, std::move(routes));
    server.start();

    // A kept-alive connection that has been answered, so the server holds it open.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /ping HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ASSERT_EQ(::send(client, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    char answer[512];
    ASSERT_GT(::recv(client, answer, sizeof answer, 0), 0);

    const auto descriptors = descriptors_bound_to(server.port());
    EXPECT_GE(descriptors.size(), 2u) << "an acceptor and the accepted connection";
    for (const int fd : descriptors) {
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd << " is inherited by children";
    }
    ::close(client);
    server.stop();
}

} // namespace
} // namespace gemsight::server
