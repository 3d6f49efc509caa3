#include "app/edge_command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gemsight::app {
namespace {

// How the C runtime and CommandLineToArgvW split a command line (the rules Edge parses with).
std::vector<std::string> split_windows_command_line(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        std::string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument.push_back('"');
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    argument.push_back(line[i]);
                    ++i;
                }
            }
        }
        out.push_back(argument);
    }
    return out;
}

TEST(QuoteWindowsArgument, EveryArgumentSurvivesTheSplit) {
    const std::vector<std::string> arguments{
        "plain",
        "",
        "with space",
        R"(C:\Program Files\Gemsight\edge_profile)",
        R"(C:\trailing\)",
        R"(C:\trailing space\)",
        R"(say "hi")",
        R"(back\"slash)",
        R"(\\server\share\)",
        "tab\there",
        R"(--app=http://localhost:325/?q="x y"&z=\)",
    };
    const std::string line =
        windows_command_line(R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)", arguments);
    std::vector<std::string> expected{R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(split_windows_command_line(line), expected) << line;
}

TEST(EdgeAppArguments, AppModeAtTheWindowSizeWithItsOwnProfile) {
    const auto arguments = edge_app_arguments({.url = "http://localhost:325",
                                               .width = 1600,
                                               .height = 900,
                                               .profile_dir = "C:/Gemsight/edge_profile"});
    EXPECT_EQ(arguments,
              (std::vector<std::string>{"--app=http://localhost:325", "--window-size=1600,900",
                                        "--user-data-dir=C:/Gemsight/edge_profile", "--no-first-run",
                                        "--no-default-browser-check", "--do-not-de-elevate"}));
}

} // namespace
} // namespace gemsight::app
