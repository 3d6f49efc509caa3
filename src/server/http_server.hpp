// The local HTTP + WebSocket server: routes, static mounts, CORS and host checks, start/stop hooks and a
// graceful stop that finishes requests in flight.
//
//   server::HttpServer server(options, routes);
//   server.add_startup_hook([&](server::HttpServer& s) { s.mount_frontend(dist_dir); });
//   std::thread thread([&] { server.run(); });      // or server.start() / server.stop()
//   ...
//   server.request_exit();                           // any thread
//   thread.join();
#pragma once

#include "server/router.hpp"
#include "server/static_files.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gemsight::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0; // 0 picks a free port; read it back with port()
    // The UI's origins (URLs are reduced to their origin); CORS and state-changing requests from
    // browsers are allowed for these only.
    std::vector<std::string> cors_origins;
    // Host header values accepted, with or without a port.
    std::vector<std::string> allowed_hosts{"localhost", "127.0.0.1", "[::1]"};
    // Matched after every route, in order.
    std::vector<StaticMount> mounts;
    // Threads for handlers that run off the I/O thread.
    std::size_t worker_threads = 2;
    // A WebSocket peer whose unsent frames exceed this is cut off, so one that stopped reading cannot
    // make the server hold an ever-growing queue for it.
    std::size_t websocket_queue_limit_bytes = 16U * 1024 * 1024;
    // How long a kept-alive connection may wait for the first byte of its next request.
    std::chrono::milliseconds idle_timeout = std::chrono::seconds(60);
    // How long a request may take to arrive whole (headers and body) once its first byte has come.
    std::chrono::milliseconds request_timeout = std::chrono::seconds(60);
    // Open connections (HTTP and WebSocket) at most. A connection accepted beyond it closes the
    // connection that has waited longest for a request, so clients that open many connections and
    // leave them idle cannot keep others out; with no such connection the new one is closed.
    std::size_t max_connections = 256;
};

class HttpServer {
public:
    using Hook = std::function<void(HttpServer&)>;

    explicit HttpServer(ServerOptions options, Router routes = {});
    ~HttpServer(); // stops and joins a server started with start()
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes and mounts may change only before the server runs (or, for mounts, in a startup hook).
    Router& routes();
    void add_mount(StaticMount mount);
    // Mounts `directory` at "/" as a site, after every other mount. When it does not exist, logs
    // "未找到前端构建文件夹，请先执行前端构建！" at ERROR and returns false; the API keeps working.
    bool mount_frontend(const std::filesystem::path& directory);

    // Startup hooks run in order on the server thread after the socket is bound and before any
    // connection is served; shutdown hooks run in reverse order after the last request has finished.
    void add_startup_hook(Hook hook);
    void add_shutdown_hook(Hook hook);

    // Binds, runs the startup hooks, serves until request_exit(), then stops gracefully and returns on
    // the calling thread. Throws when the address cannot be bound or a startup hook fails.
    void run();
    // run() on a thread of the server's own; returns once serving (or rethrows the start failure).
    void start();
    // The exit flag: stop accepting, finish requests in flight, close WebSockets, run the shutdown
    // hooks, return from run(). Any thread, any number of times, also before run().
    void request_exit();
    // request_exit() and wait for a server started with start().
    void stop();
    // Waits until run() has returned on the server's own thread (start() only).
    void wait();
    // Runs `task` on the I/O thread (while the server runs); it must not block.
    void post(std::function<void()> task);

    // The bound port; 0 before binding.
    [[nodiscard]] std::uint16_t port() const;
    [[nodiscard]] bool is_serving() const;
    [[nodiscard]] const ServerOptions& options() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace gemsight::server
