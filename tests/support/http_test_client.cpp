// Blocking Beast clients for tests; kept out of the header so test files compile quickly.
#include <utility>

#include "http_test_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cctype>

namespace gemsight::test_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

bool iequals(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool has_header(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

} // namespace

std::optional<std::string> HttpReply::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

struct HttpTestClient::Impl {
    asio::io_context io;
    beast::tcp_stream stream{io};
    beast::flat_buffer buffer;
    std::string host_header;
    std::string last_method;
};

HttpTestClient::HttpTestClient(std::uint16_t port, std::string host) : impl_(std::make_unique<Impl>()) {
    tcp::resolver resolver(impl_->io);
    impl_->stream.connect(resolver.resolve(host, std::to_string(port)));
    impl_->stream.socket().set_option(tcp::no_delay(true));
    impl_->host_header =
        (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

HttpTestClient::~HttpTestClient() {
    beast::error_code ec;
    impl_->stream.socket().shutdown(tcp::socket::shutdown_both, ec);
}

void HttpTestClient::send(std::string_view method, std::string_view target, std::string body,
                          const HeaderList& headers) {
    http::request<http::string_body> message;
    message.method_string(beast::string_view(method.data(), method.size()));
    message.target(beast::string_view(target.data(), target.size()));
    message.version(11);
    if (!has_header(headers, "Host")) {
        message.set(http::field::host, impl_->host_header);
    }
    for (const auto& [name, value] : headers) {
        message.insert(name, value);
    }
    if (!body.empty() && !has_header(headers, "Content-Type")) {
        message.set(http::field::content_type, "application/json");
    }
    message.body() = std::move(body);
    message.prepare_payload();
    impl_->last_method = std::string(method);
    http::write(impl_->stream, message);
}

HttpReply HttpTestClient::receive() {
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    if (impl_->last_method == "HEAD") {
        parser.skip(true);
    }
    http::read(impl_->stream, impl_->buffer, parser);
    auto message = parser.release();
    HttpReply reply;
    reply.status = static_cast<int>(message.result_int());
    reply.body = std::move(message.body());
    reply.keep_alive = message.keep_alive();
    for (const auto& field : message) {
        reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return reply;
}

HttpReply HttpTestClient::request(std::string_view method, std::string_view target, std::string body,
                                  const HeaderList& headers) {
    send(method, target, std::move(body), headers);
    return receive();
}

void HttpTestClient::send_raw(std::string_view bytes) {
    asio::write(impl_->stream, asio::buffer(bytes));
}

bool HttpTestClient::closed_by_peer() {
    char byte = 0;
    beast::error_code ec;
    impl_->stream.socket().read_some(asio::buffer(&byte, 1), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
}

HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target, std::string body,
                       const HeaderList& headers) {
    HttpTestClient client(port);
    return client.request(method, target, std::move(body), headers);
}

struct WebSocketTestClient::Impl {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
};

WebSocketTestClient::WebSocketTestClient(std::uint16_t port, std::string_view target,
                                         const HeaderList& headers)
    : impl_(std::make_unique<Impl>()) {
    tcp::resolver resolver(impl_->io);
    beast::get_lowest_layer(impl_->ws).connect(resolver.resolve("127.0.0.1", std::to_string(port)));
    const std::string host = "127.0.0.1:" + std::to_string(port);
    impl_->ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
        for (const auto& [name, value] : headers) {
            request.set(name, value);
        }
    }));
    websocket::response_type response;
    beast::error_code ec;
    impl_->ws.handshake(response, host, beast::string_view(target.data(), target.size()), ec);
    if (ec) {
        // Beast does not hand back a declined answer; ask again as plain HTTP to learn its status.
        HeaderList upgrade_headers = headers;
        upgrade_headers.insert(upgrade_headers.end(), {{"Upgrade", "websocket"},
                                                       {"Connection", "Upgrade"},
                                                       {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                                                       {"Sec-WebSocket-Version", "13"}});
        throw UpgradeRefused(http_request(port, "GET", target, {}, upgrade_headers).status);
    }
}

WebSocketTestClient::~WebSocketTestClient() {
    beast::error_code ec;
    beast::get_lowest_layer(impl_->ws).socket().close(ec);
}

void WebSocketTestClient::send(std::string_view text) {
    impl_->ws.text(true);
    impl_->ws.write(asio::buffer(text));
}

std::optional<std::string> WebSocketTestClient::receive() {
    beast::error_code ec;
    impl_->buffer.clear();
    impl_->ws.read(impl_->buffer, ec);
    if (ec) {
        return std::nullopt;
    }
    return beast::buffers_to_string(impl_->buffer.data());
}

int WebSocketTestClient::close_code() const {
    return static_cast<int>(impl_->ws.reason().code);
}

void WebSocketTestClient::close() {
    beast::error_code ec;
    impl_->ws.close(websocket::close_code::normal, ec);
}

} // namespace gemsight::test_support
