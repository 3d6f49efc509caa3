// Text rendering through FreeType, one mask per (text, height), blended into frames.
#include "sim/render/text_painter.hpp"

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gemsight::sim {

TextPainter::TextPainter(const std::filesystem::path& font, int face, double text_scale)
    : text_scale_(text_scale), measured_exactly_(font == default_font_path && face == 0) {
    if (!std::filesystem::exists(font)) {
        throw std::runtime_error("font not found: " + font.string() + " (install fonts-wqy-microhei)");
    }
    font_ = cv::freetype::createFreeType2();
    try {
        font_->loadFontData(font.string(), face);
    } catch (const cv::Exception&) {
        throw std::runtime_error("cannot load face " + std::to_string(face) + " of the font " +
                                 font.string());
    }
}

bool TextPainter::can_load(const std::filesystem::path& font, int face) {
    std::error_code error;
    if (face < 0 || !std::filesystem::is_regular_file(font, error)) {
        return false;
    }
    try {
        cv::freetype::createFreeType2()->loadFontData(font.string(), face);
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}

int TextPainter::scaled(int pixel_height) const {
    // Without a scale the height is used as given, so the default look stays exactly as it is.
    return text_scale_ == 1.0 ? pixel_height : static_cast<int>(std::lround(pixel_height * text_scale_));
}

TextPainter::~TextPainter() = default;

cv::Mat TextPainter::mask(const std::string& text, int pixel_height) {
    pixel_height = std::max(pixel_height, 4);
    const std::lock_guard lock(mutex_);
    const auto key = std::make_pair(text, pixel_height);
    if (const auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    int baseline = 0;
    const cv::Size size = font_->getTextSize(text, pixel_height, -1, &baseline);
    // A fixed line box per height keeps every string on the same baseline.
    const int box_height = static_cast<int>(std::lround(pixel_height * 1.2)) + 2;
    const int baseline_y = static_cast<int>(std::lround(pixel_height * 0.92)) + 1;
    // Another font's glyphs may reach past the measured width (the last one's overhang): it gets room
    // to draw, then the mask ends after its last ink.
    const int width = std::max(1, size.width + 2);
    const int room = measured_exactly_ ? 0 : pixel_height;
    cv::Mat canvas(box_height, width + room, CV_8UC3, cv::Scalar::all(0));
    font_->putText(canvas, text, cv::Point(1, baseline_y), pixel_height, cv::Scalar::all(255), -1,
                   cv::LINE_AA, true);
    cv::Mat grey;
    cv::cvtColor(canvas, grey, cv::COLOR_BGR2GRAY);
    if (room > 0) {
        int end = width;
        for (int column = grey.cols - 1; column >= width; --column) {
            if (cv::countNonZero(grey.col(column)) > 0) {
                end = column + 2;
                break;
            }
        }
        grey = grey.colRange(0, std::min(end, grey.cols)).clone();
    }
    cache_.emplace(key, grey);
    return grey;
}

void TextPainter::draw(cv::Mat& image, const std::string& text, int pixel_height, int left, int centre_y,
                       const cv::Scalar& colour) {
    const cv::Mat m = mask(text, scaled(pixel_height));
    blend_mask(image, m, left - 2, centre_y - m.rows / 2, colour);
}

void TextPainter::draw_centred(cv::Mat& image, const std::string& text, int pixel_height, int centre_x,
                               int centre_y, const cv::Scalar& colour) {
    const cv::Mat m = mask(text, scaled(pixel_height));
    blend_mask(image, m, centre_x - m.cols / 2, centre_y - m.rows / 2, colour);
}

void blend_mask(cv::Mat& image, const cv::Mat& mask, int x, int y, const cv::Scalar& colour) {
    const cv::Rect target = cv::Rect(x, y, mask.cols, mask.rows) & cv::Rect(0, 0, image.cols, image.rows);
    if (target.empty()) {
        return;
    }
    const int colour_b = static_cast<int>(colour[0]);
    const int colour_g = static_cast<int>(colour[1]);
    const int colour_r = static_cast<int>(colour[2]);
    for (int row = target.y; row < target.y + target.height; ++row) {
        const auto* alpha = mask.ptr<std::uint8_t>(row - y);
        auto* pixel = image.ptr<std::uint8_t>(row);
        for (int column = target.x; column < target.x + target.width; ++column) {
            const int a = alpha[column - x];
            if (a == 0) {
                continue;
            }
            auto* p = pixel + 3 * column;
            p[0] = static_cast<std::uint8_t>(p[0] + ((colour_b - p[0]) * a + 127) / 255);
            p[1] = static_cast<std::uint8_t>(p[1] + ((colour_g - p[1]) * a + 127) / 255);
            p[2] = static_cast<std::uint8_t>(p[2] + ((colour_r - p[2]) * a + 127) / 255);
        }
    }
}

} // namespace gemsight::sim
