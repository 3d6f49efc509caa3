// Argument parsing shared by the norvane-sim commands.
#pragma once

#include "core/point.hpp"
#include "sim/model/inventory_generator.hpp"
#include "sim/model/sim_faults.hpp"

#include <charconv>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace gemsight::sim {

template <typename T> T parse_number(const std::string& option, const std::string& text) {
    T value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) {
        throw std::invalid_argument(option + " expects a number, got '" + text + "'");
    }
    return value;
}

// "WxH" between 1x1 and 16384x16384.
core::Size parse_resolution(const std::string& text);

// "--name value" pairs; every name must be one of `known`, aliases map short names to long ones.
std::map<std::string, std::string> parse_options(const std::vector<std::string>& args,
                                                 const std::vector<std::string>& known,
                                                 const std::map<std::string, std::string>& aliases = {});

// The options that make the game hard: --unknown-stat shapes the inventory, --toast, --drop-clicks,
// --late-panel and --torn-frames the game's behaviour. Each takes a probability between 0 and 1.
inline const std::vector<std::string> fault_option_names{"--unknown-stat", "--toast", "--drop-clicks",
                                                         "--late-panel", "--torn-frames"};

// Reads the fault options present in `options` into `inventory` and the returned faults (seeded with
// the inventory's seed, which must already be set). Throws std::invalid_argument for a bad value.
SimFaults parse_fault_options(const std::map<std::string, std::string>& options, InventoryOptions& inventory);

// A real number, the whole text.
double parse_real(const std::string& option, const std::string& text);

} // namespace gemsight::sim
