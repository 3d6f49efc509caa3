// A bare TCP connection to the loopback server, for tests that hold connections open without speaking
// HTTP, or speak only part of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gemsight::test_support {

class RawSocket {
public:
    // Connects to 127.0.0.1:`port`; throws std::system_error when the socket or the connect fails.
    explicit RawSocket(std::uint16_t port);
    ~RawSocket();
    RawSocket(RawSocket&& other) noexcept;
    RawSocket& operator=(RawSocket&&) = delete;
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    void send(std::string_view bytes) const;
    // Blocks for the next bytes the peer sends (up to `limit`); empty once the peer has closed.
    [[nodiscard]] std::string receive_some(std::size_t limit = 4096) const;
    // Blocks until the peer closes the connection (true) or sends bytes instead (false).
    [[nodiscard]] bool wait_closed_by_peer() const;
    // True when the peer has already closed the connection; does not block.
    [[nodiscard]] bool closed_by_peer_now() const;

private:
    int fd_ = -1;
};

} // namespace gemsight::test_support
