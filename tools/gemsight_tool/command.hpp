// Registry of gemsight-tool commands: each command file registers itself with a static Registration.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gemsight::tool {

// Runs a command with the arguments after its name; the result is the process exit code.
using CommandFunction = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string usage;   // one line, e.g. "layout --logical W H | --physical W H"
    std::string summary; // what it does, one sentence
    CommandFunction run;
};

std::map<std::string, Command>& command_registry();

struct Registration {
    Registration(const std::string& name, Command command) {
        command_registry().emplace(name, std::move(command));
    }
};

} // namespace gemsight::tool
