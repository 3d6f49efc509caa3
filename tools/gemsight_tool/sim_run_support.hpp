// Argument parsing and the temporary settings file shared by the sim-scan and sim-claim commands.
#pragma once

#include "config/paths.hpp"
#include "core/point.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace gemsight::tool {

// "WxH" with two positive integers.
[[nodiscard]] inline core::Size parse_resolution(const std::string& text) {
    const auto x = text.find_first_of("xX");
    try {
        if (x != std::string::npos) {
            std::size_t used_w = 0;
            std::size_t used_h = 0;
            const int width = std::stoi(text.substr(0, x), &used_w);
            const int height = std::stoi(text.substr(x + 1), &used_h);
            if (used_w == x && used_h == text.size() - x - 1 && width > 0 && height > 0) {
                return {width, height};
            }
        }
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("invalid --resolution '" + text + "': expected WxH with positive numbers");
}

[[nodiscard]] inline long long parse_integer(const std::string& option, const std::string& text,
                                             long long min) {
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size() && value >= min) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("invalid " + option + " '" + text +
                                "': expected an integer >= " + std::to_string(min));
}

// Options of the form --name value; every name must be known and given at most once.
[[nodiscard]] inline std::map<std::string, std::string> parse_options(const std::vector<std::string>& args,
                                                                      const std::vector<std::string>& known) {
    std::map<std::string, std::string> values;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& name = args[i];
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            throw std::invalid_argument("unknown option '" + name + "'");
        }
        if (i + 1 >= args.size()) {
            throw std::invalid_argument("option '" + name + "' needs a value");
        }
        if (!values.emplace(name, args[i + 1]).second) {
            throw std::invalid_argument("option '" + name + "' given twice");
        }
    }
    return values;
}

// The session's settings live in a private temporary file, so a run never rewrites the user's own.
// Each instance has a directory of its own, so two alive at once never remove each other's file.
class TemporarySettingsFile {
public:
    TemporarySettingsFile()
        : dir_(std::filesystem::temp_directory_path() /
               ("gemsight-sim-run-" + std::to_string(::getpid()) + "-" + std::to_string(next_instance()))) {
        std::filesystem::create_directories(dir_);
    }
    ~TemporarySettingsFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TemporarySettingsFile(const TemporarySettingsFile&) = delete;
    TemporarySettingsFile& operator=(const TemporarySettingsFile&) = delete;
    [[nodiscard]] std::filesystem::path path() const { return dir_ / "config.json"; }

private:
    static int next_instance() {
        static std::atomic<int> counter{0};
        return ++counter;
    }

    std::filesystem::path dir_;
};

// The probability given for `option`, 0 when it is absent.
[[nodiscard]] inline double parse_probability(const std::map<std::string, std::string>& options,
                                              const std::string& option) {
    const auto found = options.find(option);
    if (found == options.end()) {
        return 0.0;
    }
    try {
        std::size_t used = 0;
        const double value = std::stod(found->second, &used);
        if (used == found->second.size() && value >= 0.0 && value <= 1.0) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("invalid " + option + " '" + found->second +
                                "': expected a probability between 0 and 1");
}

[[nodiscard]] inline std::filesystem::path data_dir() {
    return config::get_root_dir() / "resources" / "data" / "v2";
}

} // namespace gemsight::tool
