// Losing an X connection without Xlib ending the process: a watched connection whose server goes away
// is marked lost, the loss is logged and told to the program (platform/display_loss.hpp), and the
// Xlib call that met it returns; every later call on that connection fails at once.
#pragma once

struct _XDisplay;

namespace gemsight::platform::x11 {

// Watches `display` until it is closed. Also (re)installs the process-wide I/O error handler, which
// hands the loss of a connection it does not watch (the web view's) to the handler it replaced.
void watch_connection_loss(_XDisplay* display);

// Whether the server of a watched connection has gone.
[[nodiscard]] bool connection_lost(_XDisplay* display);

} // namespace gemsight::platform::x11
