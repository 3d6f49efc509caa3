// The process-wide log stream and event stream services.
#pragma once

#include "services/event_service.hpp"
#include "services/log_service.hpp"

#include <memory>

namespace gemsight::wiring {

// Each is built on the first call and the same object is handed out afterwards, from any thread.
[[nodiscard]] std::shared_ptr<services::LogService> get_log_service();
[[nodiscard]] std::shared_ptr<services::EventService> get_event_service();

} // namespace gemsight::wiring
