// The command line that opens the UI in Microsoft Edge's app mode, quoted for Windows.
#include "app/edge_command_line.hpp"

#include "core/utf8_path.hpp"

#include <fmt/format.h>

namespace gemsight::app {

std::vector<std::string> edge_app_arguments(const EdgeAppLaunch& launch) {
    std::vector<std::string> arguments{
        "--app=" + launch.url,
        fmt::format("--window-size={},{}", launch.width, launch.height),
        "--user-data-dir=" + core::utf8_text(launch.profile_dir),
        "--no-first-run",
        "--no-default-browser-check",
        // Started from an elevated Gemsight, Edge would otherwise start a de-elevated copy of itself
        // and exit: the process Gemsight watches would end while the copy shows the page.
        "--do-not-de-elevate",
    };
    return arguments;
}

std::string quote_windows_argument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are escapes: double them, then escape the quote itself.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // Backslashes before the closing quote would escape it.
    quoted.append(backslashes * 2, '\\');
    quoted.push_back('"');
    return quoted;
}

std::string windows_command_line(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = quote_windows_argument(program);
    for (const std::string& argument : arguments) {
        line += ' ';
        line += quote_windows_argument(argument);
    }
    return line;
}

} // namespace gemsight::app
