// gemsight-tool: offline helpers for players and developers (layout dumps, overlays, recognition).
#include "gemsight_tool/command.hpp"

#include "platform/frame_memory.hpp"

#include <exception>
#include <iostream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace gemsight::tool {
std::map<std::string, Command>& command_registry() {
    static std::map<std::string, Command> registry;
    return registry;
}
} // namespace gemsight::tool

namespace {
void print_usage(std::ostream& out) {
    out << "usage: gemsight-tool <command> [arguments]\n\ncommands:\n";
    for (const auto& [name, command] : gemsight::tool::command_registry()) {
        out << "  " << command.usage << "\n      " << command.summary << "\n";
    }
}
} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // What the tool prints (JSON, reports) is the same bytes on every system: no CR before each LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    gemsight::platform::keep_frame_buffers_resident();
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        print_usage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    auto& registry = gemsight::tool::command_registry();
    const auto found = registry.find(name);
    if (found == registry.end()) {
        std::cerr << "gemsight-tool: unknown command '" << name << "'\n";
        print_usage(std::cerr);
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return found->second.run(args);
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool " << name << ": " << e.what() << "\n";
        return 1;
    }
}
