// Terminals on POSIX systems take UTF-8 and SGR sequences as they are.
#include "platform/console.hpp"

namespace gemsight::platform {

void prepare_console() {}

} // namespace gemsight::platform
