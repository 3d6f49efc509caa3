// gemsight-tool layout: prints the layout used for a logical or physical client size as JSON.
#include "gemsight_tool/command.hpp"

#include "layout/logical_size.hpp"
#include "layout/profile_description.hpp"
#include "layout/resolution_profile_factory.hpp"

#include <charconv>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gemsight::tool {
namespace {

constexpr int EXIT_BAD_INPUT = 2;

std::optional<int> parse_int(const std::string& text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// One member per line, each value compact: easy to read and to diff between sizes.
void print_json(const nlohmann::ordered_json& object) {
    std::cout << "{\n";
    std::size_t index = 0;
    for (const auto& [key, value] : object.items()) {
        std::cout << "  " << nlohmann::json(key).dump() << ": " << value.dump()
                  << (++index < object.size() ? ",\n" : "\n");
    }
    std::cout << "}\n";
}

int run_layout(const std::vector<std::string>& args) {
    const bool shape_ok = args.size() == 3 && (args[0] == "--logical" || args[0] == "--physical");
    const auto width = shape_ok ? parse_int(args[1]) : std::nullopt;
    const auto height = shape_ok ? parse_int(args[2]) : std::nullopt;
    if (!width || !height) {
        std::cerr << "usage: gemsight-tool layout --logical W H | --physical W H (W and H integers)\n";
        return EXIT_BAD_INPUT;
    }
    try {
        if (args[0] == "--logical") {
            print_json(layout::to_json(*layout::build_resolution_profile(*width, *height)));
            return 0;
        }
        const layout::LogicalSize logical = layout::compute_logical_size(*width, *height);
        auto json = layout::to_json(*layout::build_resolution_profile(logical.width, logical.height));
        json["logical"] = {logical.width, logical.height};
        json["scale"] = logical.scale_factor;
        print_json(json);
        return 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << "gemsight-tool layout: " << e.what() << "\n";
    } catch (const std::range_error& e) {
        std::cerr << "gemsight-tool layout: size too large: " << e.what() << "\n";
    }
    return EXIT_BAD_INPUT;
}

const Registration registration("layout",
                                {"layout --logical W H | --physical W H",
                                 "Print the layout (regions and click points) for a client size as JSON.",
                                 run_layout});

} // namespace
} // namespace gemsight::tool
