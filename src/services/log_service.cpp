// The UI log stream: its sink (console format with colours, the server's own records left out) and scope.
#include "services/log_service.hpp"

#include "logging/log_core.hpp"
#include "logging/log_format.hpp"
#include "logging/server_bridge.hpp"
#include "logging/sinks.hpp"

namespace gemsight::services {

namespace {

// Formats like the console with colours; the server's access and lifecycle records, which the bridge
// marks with the server's name, stay out of the UI.
class LogStreamSink final : public logging::FormattingSink {
public:
    explicit LogStreamSink(LogService& service)
        : FormattingSink(std::string(logging::CONSOLE_LOG_FORMAT), true), service_(service) {}

protected:
    [[nodiscard]] bool accepts(const logging::LogRecord& record) const override {
        const auto module = record.extra.find("module");
        return module == record.extra.end() || module->second != logging::SERVER_NAME;
    }
    void write_text(const std::string& text) override { service_.log_sink(text); }

private:
    LogService& service_;
};

} // namespace

LogService::LogService(std::size_t batch_size, double batch_timeout, std::size_t history_size)
    : broadcaster_(
          {.batch_size = batch_size, .batch_timeout_s = batch_timeout, .history_size = history_size}) {}

void LogService::log_sink(std::string message) {
    broadcaster_.push(std::move(message));
}

bool LogService::add_connection(const LineBroadcaster::Connection& websocket) {
    return broadcaster_.add_connection(websocket);
}

void LogService::remove_connection(const LineBroadcaster::Connection& websocket) {
    broadcaster_.remove_connection(websocket);
}

void LogService::start() {
    broadcaster_.start();
}

void LogService::stop() {
    broadcaster_.stop();
}

StreamScope LogService::scope(const config::ServerConfig& config) {
    // The configuration has been validated; an unknown name cannot reach here, INFO is the default.
    return scope(logging::parse_log_level(config.log_level).value_or(logging::LogLevel::INFO));
}

StreamScope LogService::scope(logging::LogLevel threshold) {
    const logging::SinkId sink =
        logging::log_core().add_sink(std::make_shared<LogStreamSink>(*this), threshold);
    try {
        start();
    } catch (...) {
        logging::log_core().remove_sink(sink);
        throw;
    }
    // The sink goes first, so nothing is queued once the broadcaster has gone.
    return StreamScope([this, sink] {
        logging::log_core().remove_sink(sink);
        stop();
    });
}

} // namespace gemsight::services
