// The essence list's own endpoint: bringing the list back to its top before a scan.
#pragma once

#include "scanner/list_top_scroller.hpp"
#include "server/router.hpp"
#include "services/scanner_service.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace gemsight::api {

struct ListRouteDeps {
    std::function<std::shared_ptr<services::ScannerService>()> scanner_service;
    // The automation guards, "active" then "exists"; they throw when the request may not act.
    std::function<void(const server::Request&)> run_guards;
    // A fresh scroller over the game window, measuring it now.
    std::function<std::shared_ptr<scanner::ListTopScroller>()> list_top_scroller;
};

// The answer's form: {"outcome", "at_top", "drags", "proved", "first_row_moved", "before", "after"},
// each scrollbar as {"thumb_seen", "track_top", "track_bottom", "thumb_top", "thumb_bottom",
// "at_top"}.
[[nodiscard]] nlohmann::json to_json(const scanner::ScrollToTopResult& result);

// POST /scroll_to_top, relative to "/api": runs in place of a task (409 while one runs, 503 while
// the program exits) and answers what it found and did.
[[nodiscard]] server::Router make_list_routes(ListRouteDeps deps);

} // namespace gemsight::api
