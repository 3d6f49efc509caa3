// The server's loggers, created once; their thresholds come from the logging configuration.
#include "server/server_log.hpp"

namespace gemsight::server {

const logging::ServerLogger& server_error_log() {
    static const logging::ServerLogger log(logging::SERVER_ERROR_LOGGER);
    return log;
}

const logging::ServerLogger& server_access_log() {
    static const logging::ServerLogger log(logging::SERVER_ACCESS_LOGGER);
    return log;
}

} // namespace gemsight::server
