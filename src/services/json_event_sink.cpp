// One compact JSON line per event, in the shapes the event stream documents.
#include "services/json_event_sink.hpp"

#include "logging/logger.hpp"

#include <utility>

namespace gemsight::services {

using nlohmann::ordered_json;

namespace {

// Only a page-flipping scan knows how long its walk is, so other events keep their shape.
void add_estimate(ordered_json& message, const std::optional<core::ScanEstimate>& estimate) {
    if (estimate) {
        message["estimate"] = {
            {"pages", estimate->pages}, {"essences", estimate->essences}, {"about", !estimate->exact}};
    }
}

} // namespace

ordered_json to_json(const core::TaskStartedEvent& event) {
    ordered_json message{{"type", "task_started"}, {"task_type", event.task_type}};
    // Only previews and undos say more, so the plain scan's line stays as it always was.
    if (event.dry_run) {
        message["dry_run"] = true;
    }
    if (!event.source_report.empty()) {
        message["source_report"] = event.source_report;
    }
    return message;
}

ordered_json to_json(const core::EssenceEvent& event) {
    ordered_json stats = ordered_json::array();
    ordered_json levels = ordered_json::array();
    for (std::size_t i = 0; i < event.stats.size(); ++i) {
        stats.push_back(event.stats[i] ? ordered_json(*event.stats[i]) : ordered_json(nullptr));
        levels.push_back(event.levels[i] ? ordered_json(*event.levels[i]) : ordered_json(nullptr));
    }
    ordered_json message{{"type", "essence"},
                         {"page", event.page},
                         {"row", event.row},
                         {"column", event.column},
                         {"stats", std::move(stats)},
                         {"levels", std::move(levels)},
                         {"rarity", event.rarity},
                         {"locked", event.locked},
                         {"deprecated", event.deprecated},
                         {"quality", event.quality},
                         {"matched_weapons", event.matched_weapons},
                         {"actions", event.actions}};
    if (event.dry_run) {
        message["dry_run"] = true; // the actions were decided, not clicked
    }
    // The safety details appear only where there is something to say, so plain events keep their
    // shape; a non-five-star skip is the plain verdict and says nothing more.
    if (!event.skip_reason.empty() && event.skip_reason != "non_five_star") {
        message["skip_reason"] = event.skip_reason;
        message["reason"] = event.reason;
    }
    if (!event.clicks.empty()) {
        ordered_json clicks = ordered_json::array();
        for (const auto& click : event.clicks) {
            clicks.push_back(
                {{"button", click.button},
                 {"clicked", click.clicked},
                 {"verified", click.verified ? ordered_json(*click.verified) : ordered_json(nullptr)},
                 {"verification",
                  click.verification.empty() ? ordered_json(nullptr) : ordered_json(click.verification)},
                 {"attempts", click.attempts}});
        }
        message["clicks"] = std::move(clicks);
    }
    add_estimate(message, event.estimate);
    return message;
}

ordered_json to_json(const core::PageEvent& event) {
    ordered_json message{{"type", "page"}, {"page", event.page}, {"last", event.last}};
    add_estimate(message, event.estimate);
    return message;
}

ordered_json to_json(const core::ClaimRefreshEvent& event) {
    return {{"type", "claim_refresh"}, {"count", event.count}, {"best_score", event.best_score}};
}

ordered_json to_json(const core::TaskFinishedEvent& event) {
    ordered_json counts = ordered_json::object();
    for (const auto& [weapon_id, count] : event.counts) {
        counts[weapon_id] = count;
    }
    ordered_json json{{"type", "task_finished"},
                      {"task_type", event.task_type},
                      {"reason", std::string(core::to_string(event.reason))},
                      {"total", event.total},
                      {"counts", std::move(counts)}};
    if (event.skipped > 0) {
        json["skipped"] = event.skipped;
    }
    return json;
}

JsonEventSink::JsonEventSink(Publisher publisher) : publisher_(std::move(publisher)) {}

void JsonEventSink::task_started(const core::TaskStartedEvent& event) {
    publish(to_json(event));
}
void JsonEventSink::essence(const core::EssenceEvent& event) {
    publish(to_json(event));
}
void JsonEventSink::page(const core::PageEvent& event) {
    publish(to_json(event));
}
void JsonEventSink::claim_refresh(const core::ClaimRefreshEvent& event) {
    publish(to_json(event));
}
void JsonEventSink::task_finished(const core::TaskFinishedEvent& event) {
    publish(to_json(event));
}

void JsonEventSink::publish(const ordered_json& message) const {
    if (!publisher_) {
        return;
    }
    try {
        // Invalid UTF-8 from a recognizer must not cost the event: it is replaced, not thrown.
        publisher_(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& e) {
        logging::logger().error("Failed to publish event: {}", e.what());
    } catch (...) {
        logging::logger().error("Failed to publish event: {}", "unknown error");
    }
}

} // namespace gemsight::services
