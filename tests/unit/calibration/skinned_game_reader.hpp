// Test support: an OCR that reads a stat-name crop by its likeness to the names the skinned game itself
// draws, and never errs, so a test can tell the calibration's own faults from the reader's.
#pragma once

#include "recognition/correlation_matcher.hpp"
#include "recognition/ocr/text_reader.hpp"
#include "scan_truth.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/render/skin.hpp"

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gemsight::testing {

inline std::filesystem::path shipped_skin(const std::string& name) {
    return std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (name + ".json");
}

// Reads a stat-name crop by its likeness to the names the skinned game itself draws: an OCR that
// never errs, so a test can tell the calibration's own faults from the reader's.
class SkinnedGameReader final : public recognition::ocr::TextReader {
public:
    explicit SkinnedGameReader(const std::filesystem::path& skin) {
        sim::ScreenRenderer renderer(sim::load_skin(skin));
        for (const sim::TemplateImage& made : sim::make_templates(sim_world().sim_data, renderer)) {
            const std::string file = made.relative_path.filename().string();
            const auto stat = sim_world().static_game_data->get_stat(file.substr(0, file.size() - 4));
            if (made.relative_path.parent_path().filename() == "generated" && stat) {
                names_.push_back({stat->name, made.image});
            }
        }
    }
    std::optional<std::string> read_line(const cv::Mat& crop) override {
        const cv::Mat grey = crop.channels() == 1 ? crop : [&] {
            cv::Mat g;
            cv::cvtColor(crop, g, cv::COLOR_BGR2GRAY);
            return g;
        }();
        double best = 0.0;
        std::optional<std::string> text;
        for (const auto& [name, image] : names_) {
            if (image.rows > grey.rows || image.cols > grey.cols) {
                continue;
            }
            const double score = recognition::best_match_plain(grey, image).score;
            if (score > best) {
                best = score;
                text = name;
            }
        }
        return best >= 0.8 ? text : std::nullopt;
    }

private:
    std::vector<std::pair<std::string, cv::Mat>> names_;
};

} // namespace gemsight::testing
