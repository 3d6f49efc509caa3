// gemsight-tool make-sounds: regenerates the start and stop sound cues.
#include "gemsight_tool/command.hpp"

#include "config/paths.hpp"
#include "sim/assets/chime.hpp"

#include <iostream>
#include <stdexcept>

namespace {

int run(const std::vector<std::string>& args) {
    std::filesystem::path out = gemsight::config::get_resource_dir() / "sounds";
    if (args.size() == 2 && args[0] == "--out") {
        out = args[1];
    } else if (!args.empty()) {
        throw std::invalid_argument("usage: make-sounds [--out DIR]");
    }
    for (const auto& path : gemsight::sim::write_sound_cues(out)) {
        std::cout << path.string() << "\n";
    }
    return 0;
}

const gemsight::tool::Registration registration(
    "make-sounds",
    {"make-sounds [--out DIR]",
     "write enable.wav and disable.wav, two short chimes (default: the resource directory's sounds/)", run});

} // namespace
