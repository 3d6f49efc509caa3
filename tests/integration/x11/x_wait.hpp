// Waiting on an X connection for a condition that X events announce, without fixed sleeps.
#pragma once

#include <chrono>
#include <functional>

struct _XDisplay;

namespace gemsight::testing {

// Checks `condition`; while false, blocks until the connection has events (or 100 ms pass, for
// changes that arrive on another connection), hands each to `on_event` and checks again.
// False when the timeout passes first.
bool wait_for_x(_XDisplay* display, const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                const std::function<void(const void* event)>& on_event = {});

} // namespace gemsight::testing
