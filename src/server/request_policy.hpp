// Who may talk to the local server: loopback Host names only, and the UI's own origins for CORS and for
// any request that changes state.
#pragma once

#include "server/http_types.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::server {

// "http://localhost:5173" for "http://LOCALHOST:5173/some/page"; nothing when `url` has no scheme or host.
[[nodiscard]] std::optional<std::string> origin_of(std::string_view url);

class RequestPolicy {
public:
    // `ui_origins` are URLs or origins; `allowed_hosts` are host names or bracketed IPv6 addresses
    // accepted in the Host header with or without a port.
    RequestPolicy(const std::vector<std::string>& ui_origins, std::vector<std::string> allowed_hosts);

    [[nodiscard]] bool host_allowed(std::optional<std::string_view> host_header) const;
    [[nodiscard]] bool is_ui_origin(std::string_view origin) const;
    // True when `origin` is the page the server itself serves at this Host ("http://127.0.0.1:8000" for
    // Host "127.0.0.1:8000"): a page opened at the address the server listens on is the UI too.
    [[nodiscard]] static bool is_same_origin(std::string_view origin,
                                             std::optional<std::string_view> host_header);

    // 403 plain text for a Host that is not ours (DNS rebinding), or for a state-changing method or a
    // WebSocket upgrade carrying an Origin that is neither a UI origin nor the request's own Host.
    // Requests without Origin are served.
    [[nodiscard]] std::optional<Response> refusal(const Request& request, bool websocket_upgrade) const;
    // True when a browser says the request comes from another site's page: an Origin that is neither a
    // UI origin nor the request's own Host (the rule state-changing requests follow), or
    // "Sec-Fetch-Site: cross-site", which browsers send also where they leave Origin out (an <img>).
    [[nodiscard]] bool from_foreign_page(const Request& request) const;
    // The 403 answer for such a request.
    [[nodiscard]] static Response foreign_page_refusal();
    // The answer to a CORS preflight (OPTIONS with Origin and Access-Control-Request-Method), or
    // nothing when the request is not one.
    [[nodiscard]] std::optional<Response> preflight(const Request& request) const;
    // Adds the CORS headers to an answer for a UI origin; other origins get none.
    void apply_cors(const Request& request, Response& response) const;

    [[nodiscard]] const std::vector<std::string>& ui_origins() const { return ui_origins_; }

private:
    std::vector<std::string> ui_origins_;
    std::vector<std::string> allowed_hosts_;
};

} // namespace gemsight::server
