// The command line that opens the UI in Microsoft Edge's app mode, quoted the way Windows programs
// split their command line (CommandLineToArgvW and the C runtime).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gemsight::app {

struct EdgeAppLaunch {
    std::string url;
    int width = 1600;
    int height = 900;
    // A profile of Gemsight's own: the app window is a fresh Edge process that Gemsight can close,
    // not a tab handed to an Edge the user already runs.
    std::filesystem::path profile_dir;
};

// The arguments after the program name.
[[nodiscard]] std::vector<std::string> edge_app_arguments(const EdgeAppLaunch& launch);

// One argument quoted so that the program receives exactly `argument`: quotes around it when it is
// empty or holds a space, tab or quote; backslashes doubled only where they precede a quote.
[[nodiscard]] std::string quote_windows_argument(const std::string& argument);

// The whole command line: the quoted program followed by the quoted arguments.
[[nodiscard]] std::string windows_command_line(const std::string& program,
                                               const std::vector<std::string>& arguments);

} // namespace gemsight::app
