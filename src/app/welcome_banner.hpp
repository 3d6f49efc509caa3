// The welcome banner logged once the server is up.
#pragma once

#include <string>

namespace gemsight::app {

// The banner as one markup message.
[[nodiscard]] std::string welcome_message();

// Logs the banner at INFO with colours on.
void log_welcome_message();

} // namespace gemsight::app
