// The desktop's display going away under the program (the X server ends): the backend that meets it
// says so once, and the program shuts down in order instead of being ended inside a system library.
#pragma once

#include <functional>
#include <string>

namespace gemsight::platform {

// Runs on the thread that met the loss, possibly inside the backend's library: it must only flag and
// wake (refuse new tasks, close the UI window), never wait.
using DisplayLostListener = std::function<void(const std::string& reason)>;

// Replaces the listener; an empty one forgets it.
void set_display_lost_listener(DisplayLostListener listener);

// Tells the listener, the first time only; later losses (the other connections to the same server)
// change nothing.
void notify_display_lost(const std::string& reason);

} // namespace gemsight::platform
