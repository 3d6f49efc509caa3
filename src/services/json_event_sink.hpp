// Turns the engines' events into one line of compact JSON each and hands it to a publisher (the
// event stream's broadcaster), so listeners outside the process see a task as it runs.
#pragma once

#include "core/event_sink.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace gemsight::services {

// {"type": "essence", "page": 1, ...} for each event; the text ends with "\n".
[[nodiscard]] nlohmann::ordered_json to_json(const core::TaskStartedEvent& event);
[[nodiscard]] nlohmann::ordered_json to_json(const core::EssenceEvent& event);
[[nodiscard]] nlohmann::ordered_json to_json(const core::PageEvent& event);
[[nodiscard]] nlohmann::ordered_json to_json(const core::ClaimRefreshEvent& event);
[[nodiscard]] nlohmann::ordered_json to_json(const core::TaskFinishedEvent& event);

class JsonEventSink final : public core::EventSink {
public:
    using Publisher = std::function<void(std::string line)>;

    // An empty publisher drops every line.
    explicit JsonEventSink(Publisher publisher);

    void task_started(const core::TaskStartedEvent& event) override;
    void essence(const core::EssenceEvent& event) override;
    void page(const core::PageEvent& event) override;
    void claim_refresh(const core::ClaimRefreshEvent& event) override;
    void task_finished(const core::TaskFinishedEvent& event) override;

private:
    // Never throws: a failing publisher is logged and the task goes on.
    void publish(const nlohmann::ordered_json& message) const;

    Publisher publisher_;
};

} // namespace gemsight::services
