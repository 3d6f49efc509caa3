// One plain HTTP connection: request loop, policy, dispatch, answers, and the hand-over on upgrade.
#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/http_session.hpp"

#include "logging/logger.hpp"
#include "server/close_on_exec.hpp"
#include "server/http_error.hpp"
#include "server/server_log.hpp"
#include "server/websocket_session.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string>

namespace gemsight::server {

namespace http = beast::http;
using asio::awaitable;
using asio::use_awaitable;

namespace {

constexpr auto kWriteTimeout = std::chrono::seconds(60);
constexpr std::uint64_t kBodyLimitBytes = 16ULL * 1024 * 1024;
constexpr std::size_t kFirstReadBytes = 4096;

std::string endpoint_text(const tcp::socket& socket) {
    beast::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec) {
        return {};
    }
    const auto address = endpoint.address();
    if (address.is_v6()) {
        return fmt::format("[{}]:{}", address.to_string(), endpoint.port());
    }
    return fmt::format("{}:{}", address.to_string(), endpoint.port());
}

Request to_request(http::request<http::string_body>& message, std::string client) {
    Request request;
    request.method_text = std::string(message.method_string());
    request.method = parse_method(request.method_text);
    request.target = std::string(message.target());
    const auto question = request.target.find('?');
    request.raw_path = request.target.substr(0, question);
    if (question != std::string::npos) {
        request.query = parse_query(std::string_view(request.target).substr(question + 1));
    }
    request.path = percent_decode(request.raw_path).value_or(request.raw_path);
    for (const auto& field : message) {
        request.headers.add(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(message.body()); // the message keeps only its header from here
    request.client = std::move(client);
    request.http_version = static_cast<int>(message.version());
    return request;
}

template <typename Body>
void fill_headers(http::response<Body>& message, const Response& response, bool keep_alive) {
    message.result(static_cast<unsigned>(response.status));
    message.set(http::field::content_type, response.content_type);
    for (const auto& [name, value] : response.headers.entries()) {
        message.insert(name, value);
    }
    message.keep_alive(keep_alive);
}

} // namespace

awaitable<void> HttpSession::run() {
    try {
        co_await serve();
    } catch (...) {
        server_error_log().exception("Connection failed");
    }
    beast::error_code ec;
    connection_->stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    connection_->stream.socket().close(ec);
    state_.connection_finished(id_);
}

awaitable<void> HttpSession::serve() {
    Connection& connection = *connection_;
    const std::string client = endpoint_text(connection.stream.socket());
    beast::flat_buffer buffer;
    while (!state_.shutting_down) {
        connection.busy = false;
        connection.waiting_since = std::chrono::steady_clock::now();
        beast::error_code ec;
        if (buffer.size() == 0) {
            // Idle between requests: the first byte of the next one starts the request's own clock.
            connection.stream.expires_after(state_.options.idle_timeout);
            const std::size_t received = co_await connection.stream.async_read_some(
                buffer.prepare(kFirstReadBytes), asio::redirect_error(use_awaitable, ec));
            buffer.commit(received);
            if (ec) {
                co_return;
            }
        }
        http::request_parser<http::string_body> parser;
        parser.body_limit(kBodyLimitBytes);
        connection.stream.expires_after(state_.options.request_timeout);
        co_await http::async_read_header(connection.stream, buffer, parser,
                                         asio::redirect_error(use_awaitable, ec));
        // From here the request is in flight: a stop lets it finish.
        connection.busy = !ec;
        // Clients such as curl hold a larger body back until they are told to go on.
        if (!ec && !parser.is_done() && beast::iequals(parser.get()[http::field::expect], "100-continue")) {
            http::response<http::empty_body> go_on{http::status::continue_, parser.get().version()};
            co_await http::async_write(connection.stream, go_on, asio::redirect_error(use_awaitable, ec));
        }
        if (!ec && !parser.is_done()) {
            co_await http::async_read(connection.stream, buffer, parser,
                                      asio::redirect_error(use_awaitable, ec));
        }
        if (ec) {
            if (ec == http::error::body_limit) {
                co_await write_simple(Response::text("Payload Too Large", 413), 11, false);
            } else if (parser.got_some() && !state_.shutting_down && ec != http::error::end_of_stream &&
                       ec != http::error::partial_message && ec != asio::error::operation_aborted &&
                       ec != beast::error::timeout) {
                co_await write_simple(Response::text("Bad Request", 400), 11, false);
            }
            co_return;
        }
        connection.busy = true;
        auto message = parser.release();
        Request request = to_request(message, client);

        if (beast::websocket::is_upgrade(message)) {
            co_await upgrade(std::move(message), std::move(request));
            co_return;
        }
        if (request.target.empty() || request.target.front() != '/') {
            co_await write_simple(Response::text("Bad Request", 400), message.version(), false);
            co_return;
        }
        Response response = co_await handle(request);
        const bool keep_alive = message.keep_alive() && !state_.shutting_down;
        const bool ok = co_await write_response(request, response, message.version(), keep_alive);
        // The line is built only when some sink takes it; this is the hot path of every request.
        if (logging::logger().will_emit(logging::LogLevel::INFO)) {
            server_access_log().info(fmt::format("{} - \"{} {} HTTP/{}.{}\" {}", request.client,
                                                 request.method_text, request.target, message.version() / 10,
                                                 message.version() % 10, response.status));
        }
        if (!ok || !keep_alive) {
            co_return;
        }
    }
}

awaitable<void> HttpSession::upgrade(http::request<http::string_body> message, Request request) {
    std::optional<Response> refused = state_.policy.refusal(request, true);
    const WebSocketMatch match = state_.router.match_websocket(request.raw_path);
    if (!refused && match.route == nullptr) {
        refused = Response::detail(404, "Not Found");
    }
    if (refused) {
        co_await write_simple(*refused, message.version(), false);
        server_access_log().info(
            fmt::format("{} - \"WebSocket {}\" {}", request.client, request.target, refused->status));
        co_return;
    }
    request.params = match.params;
    auto session =
        make_websocket_session(connection_->stream.release_socket(), std::move(request), match.route->handler,
                               state_.next_id++, state_.options.websocket_queue_limit_bytes);
    connection_->websocket = session;
    if (state_.shutting_down) {
        session->close();
    }
    co_await session->run(std::move(message));
}

awaitable<Response> HttpSession::handle(Request& request) {
    if (auto refused = state_.policy.refusal(request, false)) {
        co_return std::move(*refused);
    }
    if (auto preflight = state_.policy.preflight(request)) {
        co_return std::move(*preflight);
    }
    Response response = co_await dispatch(request);
    state_.policy.apply_cors(request, response);
    co_return response;
}

awaitable<Response> HttpSession::dispatch(Request& request) {
    RouteMatch match = state_.router.match(request.method, request.raw_path);
    if (match.kind == RouteMatch::Kind::found) {
        request.params = std::move(match.params);
        const Route& route = *match.route;
        if (route.options.foreign_pages == ForeignPages::refused &&
            state_.policy.from_foreign_page(request)) {
            co_return RequestPolicy::foreign_page_refusal();
        }
        if (route.options.execution == Execution::worker_pool) {
            co_return co_await asio::co_spawn(
                state_.pool->get_executor(),
                [&]() -> awaitable<Response> { co_return call_handler(route, request); }, use_awaitable);
        }
        co_return call_handler(route, request);
    }
    if (match.kind == RouteMatch::Kind::method_not_allowed) {
        Response response = Response::detail(405, "Method Not Allowed");
        std::string allow;
        for (const Method method : match.allowed_methods) {
            allow += (allow.empty() ? "" : ", ") + std::string(to_string(method));
        }
        response.headers.set("Allow", allow);
        co_return response;
    }
    const bool read_only = request.method == Method::GET || request.method == Method::HEAD;
    auto serve_mount = [&](const StaticMount& mount) -> std::optional<Response> {
        auto response = serve_static(mount, request.raw_path);
        if (response && !read_only) {
            response = Response::detail(405, "Method Not Allowed");
            response->headers.set("Allow", "GET, HEAD");
        }
        return response;
    };
    for (const auto& mount : state_.mounts) {
        if (auto response = serve_mount(mount)) {
            co_return std::move(*response);
        }
    }
    if (state_.frontend) {
        if (auto response = serve_mount(*state_.frontend)) {
            co_return std::move(*response);
        }
    }
    co_return Response::detail(404, "Not Found");
}

Response HttpSession::call_handler(const Route& route, const Request& request) const {
    try {
        return route.handler(request);
    } catch (...) {
        return response_for_exception(std::current_exception(), request);
    }
}

awaitable<void> HttpSession::write_simple(const Response& response, unsigned version, bool keep_alive) {
    http::response<http::string_body> message{http::status::ok, version};
    fill_headers(message, response, keep_alive);
    message.body() = response.body;
    message.prepare_payload();
    beast::error_code ec;
    connection_->stream.expires_after(kWriteTimeout);
    co_await http::async_write(connection_->stream, message, asio::redirect_error(use_awaitable, ec));
}

awaitable<bool> HttpSession::write_response(const Request& request, Response& response, unsigned version,
                                            bool keep_alive) {
    auto& stream = connection_->stream;
    beast::error_code ec;
    const bool head = request.method == Method::HEAD;
    if (response.file) {
        http::file_body::value_type file;
        // Beast takes the name as UTF-8 everywhere (on Windows it converts it to UTF-16 itself).
        const std::u8string name = response.file->u8string();
        file.open(reinterpret_cast<const char*>(name.c_str()), beast::file_mode::scan, ec);
        if (!ec) {
            close_file_on_exec(file.file().native_handle());
        }
        if (ec) {
            response = Response::detail(404, "Not Found");
            state_.policy.apply_cors(request, response);
        } else if (head) {
            http::response<http::empty_body> message{http::status::ok, version};
            fill_headers(message, response, keep_alive);
            message.content_length(file.size());
            stream.expires_after(kWriteTimeout);
            co_await http::async_write(stream, message, asio::redirect_error(use_awaitable, ec));
            co_return !ec;
        } else {
            http::response<http::file_body> message{http::status::ok, version};
            fill_headers(message, response, keep_alive);
            message.body() = std::move(file);
            message.prepare_payload();
            stream.expires_after(kWriteTimeout);
            co_await http::async_write(stream, message, asio::redirect_error(use_awaitable, ec));
            co_return !ec;
        }
    }
    if (head) {
        http::response<http::empty_body> message{http::status::ok, version};
        fill_headers(message, response, keep_alive);
        message.content_length(response.body.size());
        stream.expires_after(kWriteTimeout);
        co_await http::async_write(stream, message, asio::redirect_error(use_awaitable, ec));
        co_return !ec;
    }
    http::response<http::string_body> message{http::status::ok, version};
    fill_headers(message, response, keep_alive);
    message.body() = std::move(response.body);
    message.prepare_payload();
    stream.expires_after(kWriteTimeout);
    co_await http::async_write(stream, message, asio::redirect_error(use_awaitable, ec));
    co_return !ec;
}

} // namespace gemsight::server
