// Runs a gemsight-tool command in-process and captures what it prints.
#pragma once

#include "gemsight_tool/command.hpp"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace gemsight::tool::testing {

struct CommandOutput {
    int exit_code = 0;
    std::string out;
    std::string err;
};

inline CommandOutput run_command(const std::string& name, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    auto* old_out = std::cout.rdbuf(out.rdbuf());
    auto* old_err = std::cerr.rdbuf(err.rdbuf());
    int code = -1;
    try {
        code = command_registry().at(name).run(args);
    } catch (...) {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
        throw;
    }
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    return {code, out.str(), err.str()};
}

} // namespace gemsight::tool::testing
