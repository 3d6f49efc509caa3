// `norvane-sim window`: the game as a real window (X11 or Win32) titled "Norvane", with its model
// mirrored into a state file after every change.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace gemsight::sim {

inline constexpr const char* window_usage =
    "window --resolution WxH --seed S --count N [--state-file FILE] [--screen essence|delivery]\n"
    "         [--data DIR] [--latency MIN-MAX] [--unknown-stat P] [--toast P] [--drop-clicks P]\n"
    "         [--late-panel P] [--torn-frames P] [--initial-select N|none] [--resize-after N WxH]\n"
    "         [--skin SKIN.json]\n"
    "         --latency: clicks are answered after MIN to MAX milliseconds, the panel half drawn\n"
    "         for one frame while it changes\n"
    "         --torn-frames: a click's panel change shows torn (old stats, old buttons or half the\n"
    "         panel old) for 1 to 4 frames first\n"
    "         --resize-after: after the Nth click the client area becomes WxH\n"
    "         --skin: draws the game with another font, text size, colours and icons (a JSON file)";

// Runs until SIGTERM, SIGINT (Ctrl+C on Windows) or the window's close button; returns the exit code. Prints
// one "ready" line to `out` once the first frame is on screen. Throws std::invalid_argument for bad arguments
// and std::runtime_error when there is no display.
int run_window_command(const std::vector<std::string>& args, std::ostream& out);

} // namespace gemsight::sim
