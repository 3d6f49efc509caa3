// Route matching: patterns are split into segments, and parameters are decoded per segment.
#include "server/router.hpp"

#include <algorithm>

namespace gemsight::server {

namespace {

std::vector<std::string_view> split_segments(std::string_view path) {
    std::vector<std::string_view> segments;
    if (path.empty() || path.front() != '/') {
        return segments;
    }
    path.remove_prefix(1);
    while (true) {
        const auto slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return segments;
}

bool is_parameter(std::string_view segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

std::string join_prefix(std::string_view prefix, const std::string& pattern) {
    std::string joined(prefix);
    while (!joined.empty() && joined.back() == '/') {
        joined.pop_back();
    }
    // A group's root route ("") is the prefix itself: "/api/config", not "/api/config/".
    if (pattern.empty()) {
        return joined.empty() ? "/" : joined;
    }
    if (pattern.front() != '/') {
        joined.push_back('/');
    }
    joined += pattern;
    return joined;
}

std::vector<std::string> split_pattern(std::string_view pattern) {
    std::vector<std::string> segments;
    for (const auto segment : split_segments(pattern)) {
        segments.emplace_back(segment);
    }
    return segments;
}

} // namespace

struct Router::SplitPath {
    bool valid = false; // every segment decoded
    std::vector<std::string> segments;

    explicit SplitPath(std::string_view raw_path) {
        const auto raw_segments = split_segments(raw_path);
        segments.reserve(raw_segments.size());
        for (const auto raw : raw_segments) {
            auto decoded = percent_decode(raw);
            if (!decoded) {
                return;
            }
            segments.push_back(std::move(*decoded));
        }
        valid = !segments.empty();
    }
};

bool Router::match_segments(const std::vector<std::string>& pattern, const SplitPath& path,
                            std::map<std::string, std::string>& params) {
    if (!path.valid || pattern.size() != path.segments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (!is_parameter(pattern[i]) && pattern[i] != path.segments[i]) {
            return false;
        }
    }
    params.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (is_parameter(pattern[i])) {
            if (path.segments[i].empty()) {
                params.clear();
                return false;
            }
            params.emplace(pattern[i].substr(1, pattern[i].size() - 2), path.segments[i]);
        }
    }
    return true;
}

bool match_pattern(std::string_view pattern, std::string_view raw_path,
                   std::map<std::string, std::string>& params) {
    const auto pattern_segments = split_segments(pattern);
    const auto path_segments = split_segments(raw_path);
    if (pattern_segments.size() != path_segments.size() || pattern_segments.empty()) {
        return false;
    }
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < pattern_segments.size(); ++i) {
        const auto expected = pattern_segments[i];
        auto decoded = percent_decode(path_segments[i]);
        if (!decoded) {
            return false;
        }
        if (is_parameter(expected)) {
            if (decoded->empty()) {
                return false;
            }
            found.emplace(std::string(expected.substr(1, expected.size() - 2)), std::move(*decoded));
        } else if (*decoded != expected) {
            return false;
        }
    }
    params = std::move(found);
    return true;
}

Router& Router::add(Method method, std::string pattern, Handler handler, RouteOptions options) {
    route_segments_.push_back(split_pattern(pattern));
    routes_.push_back(Route{method, std::move(pattern), std::move(handler), options});
    return *this;
}

Router& Router::get(std::string pattern, Handler handler, RouteOptions options) {
    return add(Method::GET, std::move(pattern), std::move(handler), options);
}

Router& Router::post(std::string pattern, Handler handler, RouteOptions options) {
    return add(Method::POST, std::move(pattern), std::move(handler), options);
}

Router& Router::put(std::string pattern, Handler handler, RouteOptions options) {
    return add(Method::PUT, std::move(pattern), std::move(handler), options);
}

Router& Router::del(std::string pattern, Handler handler, RouteOptions options) {
    return add(Method::DELETE, std::move(pattern), std::move(handler), options);
}

Router& Router::websocket(std::string pattern, std::shared_ptr<WebSocketHandler> handler) {
    websocket_routes_.push_back(WebSocketRoute{std::move(pattern), std::move(handler)});
    return *this;
}

Router& Router::include(std::string_view prefix, const Router& group) {
    for (const auto& route : group.routes_) {
        Route copy = route;
        copy.pattern = join_prefix(prefix, route.pattern);
        route_segments_.push_back(split_pattern(copy.pattern));
        routes_.push_back(std::move(copy));
    }
    for (const auto& route : group.websocket_routes_) {
        WebSocketRoute copy = route;
        copy.pattern = join_prefix(prefix, route.pattern);
        websocket_routes_.push_back(std::move(copy));
    }
    return *this;
}

RouteMatch Router::match(Method method, std::string_view raw_path) const {
    RouteMatch result;
    const SplitPath path(raw_path);
    std::map<std::string, std::string> params;
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        const Route& route = routes_[i];
        if (!match_segments(route_segments_[i], path, params)) {
            continue;
        }
        // HEAD is answered by the GET handler; the body is dropped when the answer is written.
        if (route.method == method || (method == Method::HEAD && route.method == Method::GET)) {
            result.kind = RouteMatch::Kind::found;
            result.route = &route;
            result.params = std::move(params);
            result.allowed_methods.clear();
            return result;
        }
        result.kind = RouteMatch::Kind::method_not_allowed;
        if (std::find(result.allowed_methods.begin(), result.allowed_methods.end(), route.method) ==
            result.allowed_methods.end()) {
            result.allowed_methods.push_back(route.method);
        }
    }
    return result;
}

WebSocketMatch Router::match_websocket(std::string_view raw_path) const {
    for (const auto& route : websocket_routes_) {
        std::map<std::string, std::string> params;
        if (match_pattern(route.pattern, raw_path, params)) {
            return WebSocketMatch{&route, std::move(params)};
        }
    }
    return {};
}

bool Router::has_path(std::string_view raw_path) const {
    std::map<std::string, std::string> params;
    return std::any_of(routes_.begin(), routes_.end(),
                       [&](const Route& r) { return match_pattern(r.pattern, raw_path, params); }) ||
           match_websocket(raw_path).route != nullptr;
}

} // namespace gemsight::server
