// The WebSocket streams for the UI: the live log (/logs) and the event stream (/events), relative to
// where the group is included ("/ws"). Clients only receive; what they send is read and ignored.
#pragma once

#include "server/router.hpp"
#include "services/event_service.hpp"
#include "services/log_service.hpp"

#include <functional>
#include <memory>

namespace gemsight::api {

struct StreamRouteDeps {
    // The process-wide services; asked for on every connection.
    std::function<std::shared_ptr<services::LogService>()> log_service;
    // Without it there is no /events route.
    std::function<std::shared_ptr<services::EventService>()> event_service;
};

[[nodiscard]] server::Router make_stream_routes(StreamRouteDeps deps);

} // namespace gemsight::api
