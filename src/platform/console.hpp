// Makes the process's console show what the logger writes: UTF-8 text and SGR colour sequences.
#pragma once

namespace gemsight::platform {

// On Windows: the console's output code page becomes UTF-8 and virtual-terminal processing is
// turned on, so Chinese log lines and their colours come out as written. Nothing elsewhere (and
// nothing when there is no console, or output goes to a file or pipe). Call once at start.
void prepare_console();

} // namespace gemsight::platform
