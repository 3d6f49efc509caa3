// The server's public face and lifecycle: bind, startup hooks, serving on the I/O thread, the graceful
// stop and the shutdown hooks. Sessions and the listener live in their own files.
#include <utility> // before Asio: its awaitable header needs std::exchange

#include "server/http_server.hpp"

#include "logging/logger.hpp"
#include "server/listener.hpp"
#include "server/server_log.hpp"
#include "server/server_state.hpp"
#include "server/websocket_session.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace gemsight::server {

using asio::awaitable;
using asio::use_awaitable;

namespace {

// A WebSocket peer that does not answer the closing handshake is cut off after this.
constexpr auto kWebSocketCloseGrace = std::chrono::seconds(3);

} // namespace

// The server's lifecycle around the shared state: bind, startup hooks, serve, graceful stop, shutdown hooks.
class HttpServer::Impl {
public:
    Impl(HttpServer& owner, ServerOptions options, Router routes)
        : owner_(owner), state_(std::move(options), std::move(routes)) {}

    HttpServer& owner_;
    ServerState state_;
    Listener listener_{state_};
    std::vector<Hook> startup_hooks_;
    std::vector<Hook> shutdown_hooks_;

    std::atomic<std::uint16_t> port_{0};
    std::atomic<bool> serving_{false};
    std::atomic<bool> exit_requested_{false};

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
        port_ = listener_.bind(state_.options.host, state_.options.port);
        if (state_.options.port == 0) {
            adopt_bound_port_in_ui_origins();
        }
    }

    // With an ephemeral port the UI is served from the port actually bound, so a UI origin that names
    // port 0 ("http://localhost:0") means that port. Runs before the first connection is accepted.
    void adopt_bound_port_in_ui_origins() {
        std::vector<std::string> origins = state_.options.cors_origins;
        for (auto& origin : origins) {
            const auto reduced = origin_of(origin);
            if (reduced && reduced->ends_with(":0")) {
                origin = reduced->substr(0, reduced->size() - 1) + std::to_string(port_.load());
            }
        }
        state_.policy = RequestPolicy(origins, state_.options.allowed_hosts);
    }

    void run() {
        const ServerOptions& options = state_.options;
        state_.pool = std::make_unique<asio::thread_pool>(std::max<std::size_t>(1, options.worker_threads));
        server_error_log().info(fmt::format("Started server process [{}]", ::getpid()));
        try {
            bind();
        } catch (const std::exception& e) {
            server_error_log().error(
                fmt::format("Cannot listen on {}:{}: {}", options.host, options.port, e.what()));
            listener_.close();
            state_.pool->join();
            throw;
        }
        server_error_log().info("Waiting for application startup.");
        try {
            for (auto& hook : startup_hooks_) {
                hook(owner_);
            }
        } catch (...) {
            server_error_log().exception("Application startup failed. Exiting.");
            listener_.close();
            state_.pool->join();
            throw;
        }
        server_error_log().info("Application startup complete.");
        server_error_log().info(fmt::format("Serving on http://{}:{}", options.host, port_.load()));

        listener_.start();
        if (exit_requested_) {
            asio::post(state_.io, [this] { begin_shutdown(); });
        }
        serving_ = true;
        signal_started(nullptr);
        // A stray exception must not end the server while connections are open; keep the loop going.
        while (true) {
            try {
                state_.io.run();
                break;
            } catch (...) {
                server_error_log().exception("Unexpected error in the server loop");
            }
        }
        serving_ = false;
        state_.pool->join();
        server_error_log().info(fmt::format("Finished server process [{}]", ::getpid()));
    }

    void request_exit() {
        exit_requested_ = true;
        asio::post(state_.io, [this] { begin_shutdown(); });
    }

    void begin_shutdown() {
        if (state_.shutting_down || !serving_) {
            return;
        }
        state_.shutting_down = true;
        server_error_log().info("Shutting down");
        listener_.close();
        for (auto& [id, connection] : state_.connections) {
            if (connection->websocket) {
                connection->websocket->close();
            } else if (!connection->busy) {
                beast::error_code ignored;
                connection->stream.socket().close(ignored);
            }
        }
        asio::co_spawn(state_.io, finish_shutdown(), asio::detached);
    }

    awaitable<void> finish_shutdown() {
        beast::error_code ec;
        bool websockets_cut = false;
        auto& connections = state_.connections;
        while (!connections.empty()) {
            const bool only_websockets =
                std::all_of(connections.begin(), connections.end(),
                            [](const auto& entry) { return entry.second->websocket; });
            if (only_websockets && !websockets_cut) {
                state_.drained.expires_after(kWebSocketCloseGrace);
            } else {
                state_.drained.expires_at(asio::steady_timer::time_point::max());
            }
            co_await state_.drained.async_wait(asio::redirect_error(use_awaitable, ec));
            if (!ec && only_websockets) {
                websockets_cut = true;
                for (auto& [id, connection] : connections) {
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
        state_.io.stop();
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
    return impl_->state_.router;
}

void HttpServer::add_mount(StaticMount mount) {
    impl_->state_.mounts.push_back(std::move(mount));
}

bool HttpServer::mount_frontend(const std::filesystem::path& directory) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        logging::logger().error("未找到前端构建文件夹，请先执行前端构建！");
        return false;
    }
    impl_->state_.frontend = StaticMount{"/", directory, MountKind::site};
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
    asio::post(impl_->state_.io, std::move(task));
}

std::uint16_t HttpServer::port() const {
    return impl_->port_;
}

bool HttpServer::is_serving() const {
    return impl_->serving_;
}

const ServerOptions& HttpServer::options() const {
    return impl_->state_.options;
}

} // namespace gemsight::server
