// The process's one listener for the loss of the display.
#include "platform/display_loss.hpp"

#include <mutex>

namespace gemsight::platform {

namespace {

struct DisplayLossState {
    std::mutex mutex;
    DisplayLostListener listener;
    bool told = false;
};

DisplayLossState& state() {
    static DisplayLossState instance;
    return instance;
}

} // namespace

void set_display_lost_listener(DisplayLostListener listener) {
    const std::lock_guard lock(state().mutex);
    state().listener = std::move(listener);
}

void notify_display_lost(const std::string& reason) {
    DisplayLostListener listener;
    {
        const std::lock_guard lock(state().mutex);
        if (state().told) {
            return;
        }
        state().told = true;
        listener = state().listener;
    }
    if (listener) {
        listener(reason);
    }
}

} // namespace gemsight::platform
