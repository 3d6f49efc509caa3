// Draws UTF-8 text (Chinese included) with cv::freetype, caching each rendered string as a mask.
#pragma once

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace cv::freetype {
class FreeType2;
}

namespace gemsight::sim {

inline const std::filesystem::path default_font_path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class TextPainter {
public:
    // Throws std::runtime_error when the font cannot be loaded. `face` picks a font of a collection
    // (.ttc); every text height drawn is multiplied by `text_scale`.
    explicit TextPainter(const std::filesystem::path& font = default_font_path, int face = 0,
                         double text_scale = 1.0);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // True when FreeType loads face `face` of the font file.
    [[nodiscard]] static bool can_load(const std::filesystem::path& font, int face);

    // Coverage mask (8-bit, one channel) of the text's line box at a pixel height; cached.
    [[nodiscard]] cv::Mat mask(const std::string& text, int pixel_height);
    // Blends the text in `colour`, at the pixel height times the text scale, with its left edge at `left` and
    // its line box centred on `centre_y`.
    void draw(cv::Mat& image, const std::string& text, int pixel_height, int left, int centre_y,
              const cv::Scalar& colour);
    // As draw, centred horizontally on `centre_x`.
    void draw_centred(cv::Mat& image, const std::string& text, int pixel_height, int centre_x, int centre_y,
                      const cv::Scalar& colour);

private:
    [[nodiscard]] int scaled(int pixel_height) const;

    std::mutex mutex_;
    double text_scale_;
    bool measured_exactly_; // the game's own font: its measured width holds all of its ink
    cv::Ptr<cv::freetype::FreeType2> font_;
    std::map<std::pair<std::string, int>, cv::Mat> cache_;
};

// Blends `colour` into `image` (8-bit BGR) through `mask` placed with its top-left at (x, y); clipped.
void blend_mask(cv::Mat& image, const cv::Mat& mask, int x, int y, const cv::Scalar& colour);

} // namespace gemsight::sim
