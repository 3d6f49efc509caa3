// The scroll-to-top endpoint over the list scroller, in place of a task.
#include "api/list_routes.hpp"

#include "server/http_error.hpp"

#include <optional>
#include <string>
#include <utility>

namespace gemsight::api {
namespace {

nlohmann::json to_json(const scanner::ScrollbarReading& reading) {
    return {{"thumb_seen", reading.thumb_seen},     {"track_top", reading.track_top},
            {"track_bottom", reading.track_bottom}, {"thumb_top", reading.thumb_top},
            {"thumb_bottom", reading.thumb_bottom}, {"at_top", reading.at_top()}};
}

} // namespace

nlohmann::json to_json(const scanner::ScrollToTopResult& result) {
    const bool at_top = result.outcome == scanner::ScrollToTopOutcome::already_at_top ||
                        result.outcome == scanner::ScrollToTopOutcome::scrolled;
    return {{"outcome", std::string(scanner::to_string(result.outcome))},
            {"at_top", at_top},
            {"drags", result.drags},
            {"proved", result.proved},
            {"first_row_moved", result.first_row_moved},
            {"before", to_json(result.before)},
            {"after", to_json(result.after)}};
}

server::Router make_list_routes(ListRouteDeps deps) {
    server::Router routes;
    routes.post("/scroll_to_top",
                [deps = std::move(deps)](const server::Request& request) {
                    deps.run_guards(request);
                    const auto service = deps.scanner_service();
                    std::optional<scanner::ScrollToTopResult> result;
                    const bool ran = service->run_in_place_of_task(
                        [&] { result = deps.list_top_scroller()->scroll_to_top(); });
                    if (!ran) {
                        if (service->is_closing()) {
                            throw server::HttpError(503, "Gemsight is exiting");
                        }
                        throw server::HttpError(409, "A task is already running");
                    }
                    return server::Response::json(to_json(*result));
                },
                // Dragging waits on the game: off the I/O thread.
                {.execution = server::Execution::worker_pool});
    return routes;
}

} // namespace gemsight::api
