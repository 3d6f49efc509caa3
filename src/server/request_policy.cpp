// Host and Origin checks that keep other web pages away from the local server, and the CORS answers
// for the UI's own origins.
#include "server/request_policy.hpp"

#include <algorithm>
#include <cctype>

namespace gemsight::server {

namespace {

std::string to_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Splits "host[:port]" / "[v6][:port]" into the host part; nothing when the port is malformed.
std::optional<std::string> host_part(std::string_view authority) {
    if (authority.empty()) {
        return std::nullopt;
    }
    std::string_view host;
    std::string_view rest;
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        rest = authority.substr(close + 1);
    } else {
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    }
    if (!rest.empty() && (rest.front() != ':' || !all_digits(rest.substr(1)))) {
        return std::nullopt;
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return to_lower(host);
}

bool changes_state(Method method) {
    return method == Method::POST || method == Method::PUT || method == Method::PATCH ||
           method == Method::DELETE || method == Method::OTHER;
}

Response forbidden(const std::string& text) {
    return Response::text(text, 403);
}

} // namespace

std::optional<std::string> origin_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) {
        return std::nullopt;
    }
    const std::string scheme = to_lower(url.substr(0, scheme_end));
    std::string_view rest = url.substr(scheme_end + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
        return std::nullopt;
    }
    if (!host_part(authority)) {
        return std::nullopt;
    }
    std::string origin = scheme + "://" + to_lower(authority);
    // The default port is left out of a serialised origin.
    if ((scheme == "http" && origin.ends_with(":80")) || (scheme == "https" && origin.ends_with(":443"))) {
        origin.erase(origin.rfind(':'));
    }
    return origin;
}

RequestPolicy::RequestPolicy(const std::vector<std::string>& ui_origins,
                             std::vector<std::string> allowed_hosts) {
    for (const auto& url : ui_origins) {
        if (auto origin = origin_of(url)) {
            if (std::find(ui_origins_.begin(), ui_origins_.end(), *origin) == ui_origins_.end()) {
                ui_origins_.push_back(std::move(*origin));
            }
        }
    }
    for (const auto& host : allowed_hosts) {
        allowed_hosts_.push_back(to_lower(host));
    }
}

bool RequestPolicy::host_allowed(std::optional<std::string_view> host_header) const {
    if (!host_header) {
        return false;
    }
    const auto host = host_part(*host_header);
    return host && std::find(allowed_hosts_.begin(), allowed_hosts_.end(), *host) != allowed_hosts_.end();
}

bool RequestPolicy::is_ui_origin(std::string_view origin) const {
    // Browsers send the serialised origin; compare it in the same normal form.
    const auto normal = origin_of(origin);
    return normal && *normal == origin &&
           std::find(ui_origins_.begin(), ui_origins_.end(), *normal) != ui_origins_.end();
}

bool RequestPolicy::is_same_origin(std::string_view origin, std::optional<std::string_view> host_header) {
    if (!host_header || !host_part(*host_header)) {
        return false;
    }
    // The server speaks plain HTTP, so only an http origin can be its own page.
    const auto own = origin_of("http://" + std::string(*host_header));
    const auto normal = origin_of(origin);
    return own && normal && *normal == origin && *normal == *own;
}

bool RequestPolicy::from_foreign_page(const Request& request) const {
    const auto origin = request.headers.get("Origin");
    if (origin && !is_ui_origin(*origin) && !is_same_origin(*origin, request.headers.get("Host"))) {
        return true;
    }
    const auto fetch_site = request.headers.get("Sec-Fetch-Site");
    return fetch_site && to_lower(*fetch_site) == "cross-site";
}

std::optional<Response> RequestPolicy::refusal(const Request& request, bool websocket_upgrade) const {
    if (!host_allowed(request.headers.get("Host"))) {
        return forbidden("Invalid host header");
    }
    const auto origin = request.headers.get("Origin");
    if (origin && (websocket_upgrade || changes_state(request.method)) && !is_ui_origin(*origin) &&
        !is_same_origin(*origin, request.headers.get("Host"))) {
        return forbidden("Cross-origin request refused");
    }
    return std::nullopt;
}

Response RequestPolicy::foreign_page_refusal() {
    return forbidden("Cross-origin request refused");
}

std::optional<Response> RequestPolicy::preflight(const Request& request) const {
    if (request.method != Method::OPTIONS) {
        return std::nullopt;
    }
    const auto origin = request.headers.get("Origin");
    const auto requested_method = request.headers.get("Access-Control-Request-Method");
    if (!origin || !requested_method) {
        return std::nullopt;
    }
    if (!is_ui_origin(*origin)) {
        return Response::text("Disallowed CORS origin", 400);
    }
    Response response = Response::text("OK", 200);
    response.headers.set("Access-Control-Allow-Origin", std::string(*origin));
    response.headers.set("Access-Control-Allow-Credentials", "true");
    response.headers.set("Access-Control-Allow-Methods", "DELETE, GET, HEAD, OPTIONS, PATCH, POST, PUT");
    if (const auto requested_headers = request.headers.get("Access-Control-Request-Headers")) {
        response.headers.set("Access-Control-Allow-Headers", std::string(*requested_headers));
    }
    response.headers.set("Access-Control-Max-Age", "600");
    response.headers.set("Vary", "Origin");
    return response;
}

void RequestPolicy::apply_cors(const Request& request, Response& response) const {
    const auto origin = request.headers.get("Origin");
    if (!origin || !is_ui_origin(*origin)) {
        return;
    }
    response.headers.set("Access-Control-Allow-Origin", std::string(*origin));
    response.headers.set("Access-Control-Allow-Credentials", "true");
    response.headers.set("Vary", "Origin");
}

} // namespace gemsight::server
