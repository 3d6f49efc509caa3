// The stream services, one per process.
#include "wiring/stream_providers.hpp"

namespace gemsight::wiring {

std::shared_ptr<services::LogService> get_log_service() {
    static const auto service = std::make_shared<services::LogService>();
    return service;
}

std::shared_ptr<services::EventService> get_event_service() {
    static const auto service = std::make_shared<services::EventService>();
    return service;
}

} // namespace gemsight::wiring
