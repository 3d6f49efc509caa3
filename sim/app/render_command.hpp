// `norvane-sim render`: one frame of the game and its truth, written to files.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace gemsight::sim {

inline constexpr const char* render_usage =
    "render --resolution WxH --seed S --count N --select I [--scroll-rows R] [--screen "
    "essence|delivery|other]\n"
    "         [--noise SIGMA] [--jpeg Q] [--brightness B] [--data DIR] -o OUT.png --truth TRUTH.json\n"
    "         [--unknown-stat P] [--toast P] [--drop-clicks P] [--late-panel P] [--torn-frames P]\n"
    "         [--skin SKIN.json]\n"
    "         --skin: draws the game with another font, text size, colours and icons (a JSON file)";

// Where the game's data files are looked for when --data is not given.
[[nodiscard]] std::filesystem::path default_data_dir();

// The source tree this program was built from (a generated source of the build tree).
const char* built_source_dir();

// Returns the exit code; throws std::invalid_argument with a readable message for bad arguments.
int run_render_command(const std::vector<std::string>& args, std::ostream& out);

} // namespace gemsight::sim
