// The Beast side of the server: listener, HTTP sessions that upgrade to WebSocket sessions, the worker
// pool for blocking handlers, and the graceful stop.
#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/http_server.hpp"

#include "logging/logger.hpp"
#include "server/http_error.hpp"
#include "server/request_policy.hpp"
#include "server/server_log.hpp"
#include "server/websocket.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace gemsight::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {

constexpr auto kReadTimeout = std::chrono::seconds(60);
constexpr auto kWriteTimeout = std::chrono::seconds(60);
// A WebSocket peer that does not answer the closing handshake is cut off after this.
constexpr auto kWebSocketCloseGrace = std::chrono::seconds(3);
constexpr std::uint64_t kBodyLimitBytes = 16ULL * 1024 * 1024;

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

// One upgraded connection. Everything but send()/close() runs on the I/O thread; those two post there.
class WebSocketSession final : public WebSocketConnection,
                               public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(tcp::socket socket, Request request, std::shared_ptr<WebSocketHandler> handler,
                     std::uint64_t id)
        : ws_(std::move(socket)), request_(std::move(request)), handler_(std::move(handler)), id_(id) {}

    void send(std::string text) override {
        asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
            if (self->closing_ || !self->open_) {
                return;
            }
            self->queue_.push_back(std::move(text));
            self->start_writer();
        });
    }

    void close() override {
        asio::post(ws_.get_executor(), [self = shared_from_this()] { self->begin_close(); });
    }

    [[nodiscard]] std::uint64_t id() const override { return id_; }
    [[nodiscard]] const Request& request() const override { return request_; }

    // Cuts the connection without a closing handshake (a peer that never answered it).
    void abort() {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

    awaitable<void> run(http::request<http::string_body> upgrade) {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        co_await ws_.async_accept(upgrade, asio::redirect_error(use_awaitable, ec));
        if (ec) {
            co_return;
        }
        server_access_log().info(
            fmt::format("{} - \"WebSocket {}\" [accepted]", request_.client, request_.target));
        open_ = true;
        const auto self = shared_from_this();
        notify([&] { handler_->on_open(self); });
        if (close_requested_) {
            begin_close();
        }
        beast::flat_buffer buffer;
        while (true) {
            co_await ws_.async_read(buffer, asio::redirect_error(use_awaitable, ec));
            if (ec) {
                break;
            }
            const std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            notify([&] { handler_->on_message(self, text); });
        }
        open_ = false;
        closing_ = true;
        queue_.clear();
        notify([&] { handler_->on_close(self); });
    }

private:
    template <typename F> void notify(F&& callback) {
        try {
            callback();
        } catch (...) {
            server_error_log().exception("Exception in WebSocket handler for " + request_.target);
        }
    }

    void start_writer() {
        if (writing_) {
            return;
        }
        writing_ = true;
        asio::co_spawn(ws_.get_executor(), write_queue(shared_from_this()), asio::detached);
    }

    void begin_close() {
        if (!open_) {
            close_requested_ = true; // honoured once the handshake has finished
            return;
        }
        if (closing_) {
            return;
        }
        closing_ = true;
        close_after_writes_ = true;
        start_writer();
    }

    // One frame in flight at a time; a close waits until the queue has drained.
    static awaitable<void> write_queue(std::shared_ptr<WebSocketSession> self) {
        beast::error_code ec;
        while (!self->queue_.empty() && self->open_) {
            self->ws_.text(true);
            co_await self->ws_.async_write(asio::buffer(self->queue_.front()),
                                           asio::redirect_error(use_awaitable, ec));
            if (ec) {
                self->queue_.clear();
                break;
            }
            self->queue_.pop_front();
        }
        if (self->close_after_writes_ && self->open_) {
            self->close_after_writes_ = false;
            co_await self->ws_.async_close(websocket::close_code::going_away,
                                           asio::redirect_error(use_awaitable, ec));
        }
        self->writing_ = false;
    }

    websocket::stream<beast::tcp_stream> ws_;
    Request request_;
    std::shared_ptr<WebSocketHandler> handler_;
    std::uint64_t id_;
    std::deque<std::string> queue_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool close_after_writes_ = false;
    bool close_requested_ = false;
};

class HttpServer::Impl {
public:
    Impl(HttpServer& owner, ServerOptions options, Router routes)
        : owner_(owner), options_(std::move(options)), router_(std::move(routes)),
          policy_(options_.cors_origins, options_.allowed_hosts), mounts_(options_.mounts) {}

    HttpServer& owner_;
    ServerOptions options_;
    Router router_;
    RequestPolicy policy_;
    std::vector<StaticMount> mounts_;
    std::optional<StaticMount> frontend_;
    std::vector<Hook> startup_hooks_;
    std::vector<Hook> shutdown_hooks_;

    asio::io_context io_{1};
    std::unique_ptr<asio::thread_pool> pool_;
    tcp::acceptor acceptor_{io_};
    asio::steady_timer drained_{io_};

    std::atomic<std::uint16_t> port_{0};
    std::atomic<bool> serving_{false};
    std::atomic<bool> exit_requested_{false};
    bool shutting_down_ = false; // I/O thread only

    struct Connection {
        explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
        beast::tcp_stream stream;
        bool busy = false;
        std::shared_ptr<WebSocketSession> websocket;
    };
    std::map<std::uint64_t, std::shared_ptr<Connection>> connections_; // I/O thread only
    std::uint64_t next_connection_id_ = 1;

    // start()/stop() on a thread of our own.
    std::thread thread_;
    std::mutex start_mutex_;
    std::condition_variable start_cv_;
    bool start_done_ = false;
    std::exception_ptr start_error_;

    void signal_started(std::exception_ptr error) {
        {
            std::lock_guard lock(start_mutex_);
            start_done_ = true;
            start_error_ = std::move(error);
        }
        start_cv_.notify_all();
    }

    void bind() {
        tcp::resolver resolver(io_);
        const auto results = resolver.resolve(options_.host, std::to_string(options_.port));
        if (results.empty()) {
            throw std::runtime_error("cannot resolve " + options_.host);
        }
        const tcp::endpoint endpoint = *results.begin();
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(asio::socket_base::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen(asio::socket_base::max_listen_connections);
        port_ = acceptor_.local_endpoint().port();
        if (options_.port == 0) {
            adopt_bound_port_in_ui_origins();
        }
    }

    // With an ephemeral port the UI is served from the port actually bound, so a UI origin that names
    // port 0 ("http://localhost:0") means that port. Runs before the first connection is accepted.
    void adopt_bound_port_in_ui_origins() {
        std::vector<std::string> origins = options_.cors_origins;
        for (auto& origin : origins) {
            const auto reduced = origin_of(origin);
            if (reduced && reduced->ends_with(":0")) {
                origin = reduced->substr(0, reduced->size() - 1) + std::to_string(port_.load());
            }
        }
        policy_ = RequestPolicy(origins, options_.allowed_hosts);
    }

    void run() {
        pool_ = std::make_unique<asio::thread_pool>(std::max<std::size_t>(1, options_.worker_threads));
        server_error_log().info(fmt::format("Started server process [{}]", ::getpid()));
        try {
            bind();
        } catch (const std::exception& e) {
            server_error_log().error(
                fmt::format("Cannot listen on {}:{}: {}", options_.host, options_.port, e.what()));
            pool_->join();
            throw;
        }
        server_error_log().info("Waiting for application startup.");
        try {
            for (auto& hook : startup_hooks_) {
                hook(owner_);
            }
        } catch (...) {
            server_error_log().exception("Application startup failed. Exiting.");
            beast::error_code ec;
            acceptor_.close(ec);
            pool_->join();
            throw;
        }
        server_error_log().info("Application startup complete.");
        server_error_log().info(fmt::format("Serving on http://{}:{}", options_.host, port_.load()));

        asio::co_spawn(io_, accept_loop(), asio::detached);
        if (exit_requested_) {
            asio::post(io_, [this] { begin_shutdown(); });
        }
        serving_ = true;
        signal_started(nullptr);
        // A stray exception must not end the server while connections are open; keep the loop going.
        while (true) {
            try {
                io_.run();
                break;
            } catch (...) {
                server_error_log().exception("Unexpected error in the server loop");
            }
        }
        serving_ = false;
        pool_->join();
        server_error_log().info(fmt::format("Finished server process [{}]", ::getpid()));
    }

    void request_exit() {
        exit_requested_ = true;
        asio::post(io_, [this] { begin_shutdown(); });
    }

    void begin_shutdown() {
        if (shutting_down_ || !serving_) {
            return;
        }
        shutting_down_ = true;
        server_error_log().info("Shutting down");
        beast::error_code ec;
        acceptor_.close(ec);
        for (auto& [id, connection] : connections_) {
            if (connection->websocket) {
                connection->websocket->close();
            } else if (!connection->busy) {
                beast::error_code ignored;
                connection->stream.socket().close(ignored);
            }
        }
        asio::co_spawn(io_, finish_shutdown(), asio::detached);
    }

    awaitable<void> finish_shutdown() {
        beast::error_code ec;
        bool websockets_cut = false;
        while (!connections_.empty()) {
            const bool only_websockets =
                std::all_of(connections_.begin(), connections_.end(),
                            [](const auto& entry) { return entry.second->websocket; });
            if (only_websockets && !websockets_cut) {
                drained_.expires_after(kWebSocketCloseGrace);
            } else {
                drained_.expires_at(asio::steady_timer::time_point::max());
            }
            co_await drained_.async_wait(asio::redirect_error(use_awaitable, ec));
            if (!ec && only_websockets) {
                websockets_cut = true;
                for (auto& [id, connection] : connections_) {
                    if (connection->websocket) {
                        connection->websocket->abort();
                    }
                }
            }
        }
        server_error_log().info("Waiting for application shutdown.");
        for (auto it = shutdown_hooks_.rbegin(); it != shutdown_hooks_.rend(); ++it) {
            try {
                (*it)(owner_);
            } catch (...) {
                server_error_log().exception("Exception in shutdown hook");
            }
        }
        server_error_log().info("Application shutdown complete.");
        io_.stop();
    }

    void connection_finished(std::uint64_t id) {
        connections_.erase(id);
        if (shutting_down_) {
            drained_.cancel();
        }
    }

    awaitable<void> accept_loop() {
        while (true) {
            beast::error_code ec;
            tcp::socket socket = co_await acceptor_.async_accept(asio::redirect_error(use_awaitable, ec));
            if (ec) {
                if (!acceptor_.is_open() || shutting_down_) {
                    co_return;
                }
                server_error_log().warning(fmt::format("Accept failed: {}", ec.message()));
                continue;
            }
            if (shutting_down_) {
                co_return;
            }
            // Answers are written whole; waiting to coalesce them only adds latency.
            socket.set_option(tcp::no_delay(true), ec);
            const std::uint64_t id = next_connection_id_++;
            auto connection = std::make_shared<Connection>(std::move(socket));
            connections_.emplace(id, connection);
            asio::co_spawn(io_, session(id, std::move(connection)), asio::detached);
        }
    }

    awaitable<void> session(std::uint64_t id, std::shared_ptr<Connection> connection) {
        try {
            co_await serve_connection(*connection);
        } catch (...) {
            server_error_log().exception("Connection failed");
        }
        beast::error_code ec;
        connection->stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        connection->stream.socket().close(ec);
        connection_finished(id);
    }

    awaitable<void> serve_connection(Connection& connection) {
        const std::string client = endpoint_text(connection.stream.socket());
        beast::flat_buffer buffer;
        while (!shutting_down_) {
            connection.busy = false;
            http::request_parser<http::string_body> parser;
            parser.body_limit(kBodyLimitBytes);
            connection.stream.expires_after(kReadTimeout);
            beast::error_code ec;
            co_await http::async_read_header(connection.stream, buffer, parser,
                                             asio::redirect_error(use_awaitable, ec));
            // From here the request is in flight: a stop lets it finish.
            connection.busy = !ec;
            // Clients such as curl hold a larger body back until they are told to go on.
            if (!ec && !parser.is_done() &&
                beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                http::response<http::empty_body> go_on{http::status::continue_, parser.get().version()};
                co_await http::async_write(connection.stream, go_on, asio::redirect_error(use_awaitable, ec));
            }
            if (!ec && !parser.is_done()) {
                co_await http::async_read(connection.stream, buffer, parser,
                                          asio::redirect_error(use_awaitable, ec));
            }
            if (ec) {
                if (ec == http::error::body_limit) {
                    co_await write_simple(connection, Response::text("Payload Too Large", 413), 11, false);
                } else if (parser.got_some() && !shutting_down_ && ec != http::error::end_of_stream &&
                           ec != http::error::partial_message && ec != asio::error::operation_aborted &&
                           ec != beast::error::timeout) {
                    co_await write_simple(connection, Response::text("Bad Request", 400), 11, false);
                }
                co_return;
            }
            connection.busy = true;
            auto message = parser.release();
            Request request = to_request(message, client);

            if (websocket::is_upgrade(message)) {
                co_await upgrade(connection, std::move(message), std::move(request));
                co_return;
            }
            if (request.target.empty() || request.target.front() != '/') {
                co_await write_simple(connection, Response::text("Bad Request", 400), message.version(),
                                      false);
                co_return;
            }
            Response response = co_await handle(request);
            const bool keep_alive = message.keep_alive() && !shutting_down_;
            const bool ok =
                co_await write_response(connection, request, response, message.version(), keep_alive);
            // The line is built only when some sink takes it; this is the hot path of every request.
            if (logging::logger().will_emit(logging::LogLevel::INFO)) {
                server_access_log().info(fmt::format(
                    "{} - \"{} {} HTTP/{}.{}\" {}", request.client, request.method_text, request.target,
                    message.version() / 10, message.version() % 10, response.status));
            }
            if (!ok || !keep_alive) {
                co_return;
            }
        }
    }

    awaitable<void> upgrade(Connection& connection, http::request<http::string_body> message,
                            Request request) {
        std::optional<Response> refused = policy_.refusal(request, true);
        const WebSocketMatch match = router_.match_websocket(request.raw_path);
        if (!refused && match.route == nullptr) {
            refused = Response::detail(404, "Not Found");
        }
        if (refused) {
            co_await write_simple(connection, *refused, message.version(), false);
            server_access_log().info(
                fmt::format("{} - \"WebSocket {}\" {}", request.client, request.target, refused->status));
            co_return;
        }
        request.params = match.params;
        auto session =
            std::make_shared<WebSocketSession>(connection.stream.release_socket(), std::move(request),
                                               match.route->handler, next_connection_id_++);
        connection.websocket = session;
        if (shutting_down_) {
            session->close();
        }
        co_await session->run(std::move(message));
    }

    awaitable<Response> handle(Request& request) {
        if (auto refused = policy_.refusal(request, false)) {
            co_return std::move(*refused);
        }
        if (auto preflight = policy_.preflight(request)) {
            co_return std::move(*preflight);
        }
        Response response = co_await dispatch(request);
        policy_.apply_cors(request, response);
        co_return response;
    }

    awaitable<Response> dispatch(Request& request) {
        RouteMatch match = router_.match(request.method, request.raw_path);
        if (match.kind == RouteMatch::Kind::found) {
            request.params = std::move(match.params);
            const Route& route = *match.route;
            if (route.options.execution == Execution::worker_pool) {
                co_return co_await asio::co_spawn(
                    pool_->get_executor(),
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
        for (const auto& mount : mounts_) {
            if (auto response = serve_mount(mount)) {
                co_return std::move(*response);
            }
        }
        if (frontend_) {
            if (auto response = serve_mount(*frontend_)) {
                co_return std::move(*response);
            }
        }
        co_return Response::detail(404, "Not Found");
    }

    Response call_handler(const Route& route, const Request& request) const {
        try {
            return route.handler(request);
        } catch (...) {
            return response_for_exception(std::current_exception(), request);
        }
    }

    awaitable<void> write_simple(Connection& connection, const Response& response, unsigned version,
                                 bool keep_alive) {
        http::response<http::string_body> message{http::status::ok, version};
        fill_headers(message, response, keep_alive);
        message.body() = response.body;
        message.prepare_payload();
        beast::error_code ec;
        connection.stream.expires_after(kWriteTimeout);
        co_await http::async_write(connection.stream, message, asio::redirect_error(use_awaitable, ec));
    }

    // Returns false when the connection is no longer usable.
    awaitable<bool> write_response(Connection& connection, const Request& request, Response& response,
                                   unsigned version, bool keep_alive) {
        beast::error_code ec;
        const bool head = request.method == Method::HEAD;
        if (response.file) {
            http::file_body::value_type file;
            file.open(response.file->c_str(), beast::file_mode::scan, ec);
            if (ec) {
                response = Response::detail(404, "Not Found");
                policy_.apply_cors(request, response);
            } else if (head) {
                http::response<http::empty_body> message{http::status::ok, version};
                fill_headers(message, response, keep_alive);
                message.content_length(file.size());
                connection.stream.expires_after(kWriteTimeout);
                co_await http::async_write(connection.stream, message,
                                           asio::redirect_error(use_awaitable, ec));
                co_return !ec;
            } else {
                http::response<http::file_body> message{http::status::ok, version};
                fill_headers(message, response, keep_alive);
                message.body() = std::move(file);
                message.prepare_payload();
                connection.stream.expires_after(kWriteTimeout);
                co_await http::async_write(connection.stream, message,
                                           asio::redirect_error(use_awaitable, ec));
                co_return !ec;
            }
        }
        if (head) {
            http::response<http::empty_body> message{http::status::ok, version};
            fill_headers(message, response, keep_alive);
            message.content_length(response.body.size());
            connection.stream.expires_after(kWriteTimeout);
            co_await http::async_write(connection.stream, message, asio::redirect_error(use_awaitable, ec));
            co_return !ec;
        }
        http::response<http::string_body> message{http::status::ok, version};
        fill_headers(message, response, keep_alive);
        message.body() = std::move(response.body);
        message.prepare_payload();
        connection.stream.expires_after(kWriteTimeout);
        co_await http::async_write(connection.stream, message, asio::redirect_error(use_awaitable, ec));
        co_return !ec;
    }
};

HttpServer::HttpServer(ServerOptions options, Router routes)
    : impl_(std::make_unique<Impl>(*this, std::move(options), std::move(routes))) {}

HttpServer::~HttpServer() {
    if (impl_->thread_.joinable()) {
        stop();
    }
}

Router& HttpServer::routes() {
    return impl_->router_;
}

void HttpServer::add_mount(StaticMount mount) {
    impl_->mounts_.push_back(std::move(mount));
}

bool HttpServer::mount_frontend(const std::filesystem::path& directory) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        logging::logger().error("未找到前端构建文件夹，请先执行前端构建！");
        return false;
    }
    impl_->frontend_ = StaticMount{"/", directory, MountKind::site};
    return true;
}

void HttpServer::add_startup_hook(Hook hook) {
    impl_->startup_hooks_.push_back(std::move(hook));
}

void HttpServer::add_shutdown_hook(Hook hook) {
    impl_->shutdown_hooks_.push_back(std::move(hook));
}

void HttpServer::run() {
    try {
        impl_->run();
    } catch (...) {
        impl_->signal_started(std::current_exception());
        throw;
    }
}

void HttpServer::start() {
    {
        std::lock_guard lock(impl_->start_mutex_);
        impl_->start_done_ = false;
        impl_->start_error_ = nullptr;
    }
    impl_->thread_ = std::thread([this] {
        try {
            run();
        } catch (...) { // reported to start() through signal_started
        }
    });
    std::unique_lock lock(impl_->start_mutex_);
    impl_->start_cv_.wait(lock, [this] { return impl_->start_done_; });
    if (impl_->start_error_) {
        lock.unlock();
        impl_->thread_.join();
        std::rethrow_exception(impl_->start_error_);
    }
}

void HttpServer::request_exit() {
    impl_->request_exit();
}

void HttpServer::stop() {
    request_exit();
    wait();
}

void HttpServer::wait() {
    if (impl_->thread_.joinable() && impl_->thread_.get_id() != std::this_thread::get_id()) {
        impl_->thread_.join();
    }
}

void HttpServer::post(std::function<void()> task) {
    asio::post(impl_->io_, std::move(task));
}

std::uint16_t HttpServer::port() const {
    return impl_->port_;
}

bool HttpServer::is_serving() const {
    return impl_->serving_;
}

const ServerOptions& HttpServer::options() const {
    return impl_->options_;
}

} // namespace gemsight::server
