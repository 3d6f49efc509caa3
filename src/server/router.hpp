// Route tables for HTTP and WebSocket paths with {name} parameters, and groups mounted under prefixes.
#pragma once

#include "server/http_types.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::server {

class WebSocketHandler;

using Handler = std::function<Response(const Request&)>;

// Where a handler runs. Handlers that wait (stopping a task, pausing for a screenshot) must run on the
// worker pool so the I/O thread keeps serving other requests and the log stream.
enum class Execution { io_thread, worker_pool };

// Whether a browser page of another site may call the route. State-changing methods are always refused
// to such pages; a costly read (a capture, every report read from disk) opts in to the same rule.
enum class ForeignPages { served, refused };

struct RouteOptions {
    Execution execution = Execution::io_thread;
    ForeignPages foreign_pages = ForeignPages::served;
};

struct Route {
    Method method = Method::GET;
    std::string pattern; // "/api/static/weapons/{weapon_id}"
    Handler handler;
    RouteOptions options;
};

struct WebSocketRoute {
    std::string pattern;
    std::shared_ptr<WebSocketHandler> handler;
};

struct RouteMatch {
    enum class Kind { found, not_found, method_not_allowed };
    Kind kind = Kind::not_found;
    const Route* route = nullptr;              // set when found
    std::map<std::string, std::string> params; // set when found
    std::vector<Method> allowed_methods;       // set when the path exists with other methods
};

struct WebSocketMatch {
    const WebSocketRoute* route = nullptr;
    std::map<std::string, std::string> params;
};

// An ordered table of routes; the first route whose pattern and method match wins. A group is just a
// Router whose patterns are relative, mounted into another with include().
class Router {
public:
    Router& add(Method method, std::string pattern, Handler handler, RouteOptions options = {});
    Router& get(std::string pattern, Handler handler, RouteOptions options = {});
    Router& post(std::string pattern, Handler handler, RouteOptions options = {});
    Router& put(std::string pattern, Handler handler, RouteOptions options = {});
    Router& del(std::string pattern, Handler handler, RouteOptions options = {});
    Router& websocket(std::string pattern, std::shared_ptr<WebSocketHandler> handler);
    // Appends every route of `group` with `prefix` put in front of its pattern ("" for none).
    Router& include(std::string_view prefix, const Router& group);

    // `raw_path` is the still-encoded path: segments are split first and decoded after, so an
    // encoded slash stays inside one parameter.
    [[nodiscard]] RouteMatch match(Method method, std::string_view raw_path) const;
    [[nodiscard]] WebSocketMatch match_websocket(std::string_view raw_path) const;
    // True when some HTTP or WebSocket route has this path (any method).
    [[nodiscard]] bool has_path(std::string_view raw_path) const;

    [[nodiscard]] const std::vector<Route>& routes() const { return routes_; }
    [[nodiscard]] const std::vector<WebSocketRoute>& websocket_routes() const { return websocket_routes_; }

private:
    // A path split into segments and decoded once per lookup, compared against every pattern.
    struct SplitPath;
    static bool match_segments(const std::vector<std::string>& pattern, const SplitPath& path,
                               std::map<std::string, std::string>& params);

    std::vector<Route> routes_;
    std::vector<std::vector<std::string>> route_segments_; // routes_[i].pattern split
    std::vector<WebSocketRoute> websocket_routes_;
};

// Matches a pattern against an encoded path; fills `params` with decoded values on success.
[[nodiscard]] bool match_pattern(std::string_view pattern, std::string_view raw_path,
                                 std::map<std::string, std::string>& params);

} // namespace gemsight::server
