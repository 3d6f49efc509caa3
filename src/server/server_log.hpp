// The server's own two loggers: lifecycle and errors, and one access line per request.
#pragma once

#include "logging/server_bridge.hpp"

namespace gemsight::server {

[[nodiscard]] const logging::ServerLogger& server_error_log();
[[nodiscard]] const logging::ServerLogger& server_access_log();

} // namespace gemsight::server
