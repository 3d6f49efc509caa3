// gemsight-tool make-templates: regenerates the recognition templates from the simulated game.
#include "gemsight_tool/command.hpp"

#include "config/paths.hpp"
#include "sim/assets/template_maker.hpp"

#include <iostream>
#include <stdexcept>

namespace {

int run(const std::vector<std::string>& args) {
    std::filesystem::path out = gemsight::config::get_resource_dir() / "templates";
    std::filesystem::path data = gemsight::config::get_root_dir() / "resources" / "data" / "v2";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--out" || args[i] == "--data") && i + 1 < args.size()) {
            (args[i] == "--out" ? out : data) = args[i + 1];
            ++i;
        } else {
            throw std::invalid_argument("unknown or incomplete argument '" + args[i] + "'");
        }
    }
    auto game_data =
        std::make_shared<const gemsight::sim::SimGameData>(gemsight::sim::SimGameData::load(data));
    gemsight::sim::ScreenRenderer renderer;
    const auto written =
        gemsight::sim::write_templates(gemsight::sim::make_templates(game_data, renderer), out);
    for (const auto& path : written) {
        std::cout << path.string() << "\n";
    }
    std::cout << written.size() << " templates written to " << out.string() << "\n";
    return 0;
}

const gemsight::tool::Registration
    registration("make-templates",
                 {"make-templates [--out DIR] [--data DIR]",
                  "write the screen and stat-name templates, cut from the simulated game's 1920x1080 screen "
                  "(default: the resource directory's templates/)",
                  run});

} // namespace
