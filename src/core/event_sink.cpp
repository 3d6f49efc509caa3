// The null sink engines fall back to and the end-reason texts.
#include "core/event_sink.hpp"

namespace gemsight::core {

std::string_view to_string(TaskEndReason reason) {
    switch (reason) {
    case TaskEndReason::completed:
        return "completed";
    case TaskEndReason::stopped:
        return "stopped";
    case TaskEndReason::window_lost:
        return "window_lost";
    case TaskEndReason::error:
        return "error";
    case TaskEndReason::click_unverified:
        return "click_unverified";
    }
    return "error";
}

void EventSource::set_event_sink(std::shared_ptr<EventSink> sink) {
    sink_ = std::move(sink);
}

EventSink& EventSource::event_sink() const {
    static NullEventSink null_sink;
    return sink_ ? *sink_ : null_sink;
}

} // namespace gemsight::core
