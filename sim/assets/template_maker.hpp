// Makes the recognition templates Gemsight ships, as crops of the game's 1920 x 1080 screen.
#pragma once

#include "sim/model/sim_game_data.hpp"
#include "sim/render/screen_renderer.hpp"

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <memory>
#include <vector>

namespace gemsight::sim {

struct TemplateImage {
    std::filesystem::path relative_path; // below the templates directory, e.g. screenshot/已锁定.png
    cv::Mat image;                       // 8-bit grey, as the recognizers read it
};

// The seven screen templates and one stat-name template per stat of the data, in data order.
// Each is cut from inside the area the recognizers search, and is smaller than that area; a stat
// name keeps background on both sides so a name that starts another name cannot stand in for it.
[[nodiscard]] std::vector<TemplateImage> make_templates(std::shared_ptr<const SimGameData> data,
                                                        ScreenRenderer& renderer);

// Writes the templates below `templates_dir` (creating directories) as PNG; returns the paths.
std::vector<std::filesystem::path> write_templates(const std::vector<TemplateImage>& templates,
                                                   const std::filesystem::path& templates_dir);

} // namespace gemsight::sim
