// norvane-sim: the simulated Norvane game from the command line.
#include "sim/app/render_command.hpp"
#include "sim/app/window_command.hpp"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {
void print_usage(std::ostream& out) {
    out << "usage: norvane-sim <command> [arguments]\n\ncommands:\n  " << gemsight::sim::render_usage
        << "\n  " << gemsight::sim::window_usage << "\n";
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        print_usage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "render") {
            return gemsight::sim::run_render_command(args, std::cout);
        }
        if (command == "window") {
            return gemsight::sim::run_window_command(args, std::cout);
        }
        std::cerr << "norvane-sim: unknown command '" << command << "'\n";
        print_usage(std::cerr);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "norvane-sim " << command << ": " << e.what() << "\n";
        return 1;
    }
}
