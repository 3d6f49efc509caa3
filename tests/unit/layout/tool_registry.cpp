// The tool's command table as main.cpp defines it, for tests that link single command files.
#include "gemsight_tool/command.hpp"

namespace gemsight::tool {
std::map<std::string, Command>& command_registry() {
    static std::map<std::string, Command> registry;
    return registry;
}
} // namespace gemsight::tool
