// Argument parsing shared by the norvane-sim commands.
#include "sim/app/command_arguments.hpp"

#include <algorithm>

namespace gemsight::sim {

core::Size parse_resolution(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        throw std::invalid_argument("--resolution expects WxH, got '" + text + "'");
    }
    const core::Size size{parse_number<int>("--resolution", text.substr(0, x)),
                          parse_number<int>("--resolution", text.substr(x + 1))};
    if (size.width <= 0 || size.height <= 0 || size.width > 16384 || size.height > 16384) {
        throw std::invalid_argument("--resolution must be between 1x1 and 16384x16384, got '" + text + "'");
    }
    return size;
}

std::map<std::string, std::string> parse_options(const std::vector<std::string>& args,
                                                 const std::vector<std::string>& known,
                                                 const std::map<std::string, std::string>& aliases) {
    std::map<std::string, std::string> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        if (const auto alias = aliases.find(name); alias != aliases.end()) {
            name = alias->second;
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            throw std::invalid_argument("unknown option '" + args[i] + "'");
        }
        if (i + 1 >= args.size()) {
            throw std::invalid_argument(args[i] + " needs a value");
        }
        options[name] = args[++i];
    }
    return options;
}

double parse_real(const std::string& option, const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size()) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(option + " expects a number, got '" + text + "'");
}

SimFaults parse_fault_options(const std::map<std::string, std::string>& options,
                              InventoryOptions& inventory) {
    const auto probability = [&](const std::string& name) {
        const auto found = options.find(name);
        if (found == options.end()) {
            return 0.0;
        }
        const double value = parse_real(name, found->second);
        check_probability(name, value);
        return value;
    };
    inventory.unknown_stat_share = probability("--unknown-stat");
    SimFaults faults;
    faults.seed = inventory.seed;
    faults.toast = probability("--toast");
    faults.drop_clicks = probability("--drop-clicks");
    faults.late_panel = probability("--late-panel");
    faults.torn_frames = probability("--torn-frames");
    return faults;
}

} // namespace gemsight::sim
