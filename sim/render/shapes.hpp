// Drawing in UI units: a canvas maps the game's UI coordinates onto an image's pixels.
#pragma once

#include "sim/model/game_layout.hpp"

#include <opencv2/core.hpp>

#include <vector>

namespace gemsight::sim {

// Colours of the game's palette (B, G, R).
namespace palette {
inline const cv::Scalar screen{24, 20, 18};
inline const cv::Scalar top_bar{40, 32, 27};
inline const cv::Scalar container{34, 30, 28};
inline const cv::Scalar panel{44, 38, 34};
inline const cv::Scalar card{62, 55, 50};
inline const cv::Scalar card_border{96, 88, 80};
inline const cv::Scalar tab_active{215, 210, 200};
inline const cv::Scalar tab_idle{56, 50, 46};
inline const cv::Scalar text_dark{30, 28, 26};
inline const cv::Scalar text_light{235, 235, 235};
inline const cv::Scalar text_dim{165, 160, 155};
inline const cv::Scalar pip_lit{250, 250, 250};
inline const cv::Scalar pip_dark{92, 88, 84};
inline const cv::Scalar track{45, 45, 45};
inline const cv::Scalar thumb{225, 225, 225};
inline const cv::Scalar selection{255, 230, 120};
inline const cv::Scalar button_idle{72, 66, 62};
inline const cv::Scalar deprecated_on{80, 90, 245};
inline const cv::Scalar locked_on{40, 200, 250};
} // namespace palette

// The colour of a rarity: gold five stars, purple four, then blue, green and grey.
[[nodiscard]] cv::Scalar rarity_colour(int rarity);

class Canvas {
public:
    // UI point (x, y) lands on pixel ((x - origin_x) * unit, (y - origin_y) * unit) of `image`.
    Canvas(cv::Mat& image, double unit, double origin_x = 0, double origin_y = 0)
        : image_(image), unit_(unit), origin_x_(origin_x), origin_y_(origin_y) {}

    [[nodiscard]] cv::Mat& image() { return image_; }
    [[nodiscard]] double unit() const { return unit_; }
    [[nodiscard]] int px(double ui_x) const;
    [[nodiscard]] int py(double ui_y) const;
    [[nodiscard]] int length(double ui) const;
    [[nodiscard]] cv::Rect rect(const UiRect& r) const;

    void fill(const UiRect& r, const cv::Scalar& colour);
    void frame(const UiRect& r, double thickness, const cv::Scalar& colour);
    void disc(double x, double y, double radius, const cv::Scalar& colour);
    void ring(double x, double y, double radius, double thickness, const cv::Scalar& colour);
    void polygon(const std::vector<cv::Point2d>& points, const cv::Scalar& colour);
    void line(cv::Point2d a, cv::Point2d b, double thickness, const cv::Scalar& colour);

private:
    static constexpr int shift = 4; // sub-pixel bits for anti-aliased shapes
    [[nodiscard]] cv::Point fixed(double x, double y) const;

    cv::Mat& image_;
    double unit_;
    double origin_x_;
    double origin_y_;
};

// Icons, drawn inside a UI box.
void draw_gem(Canvas& canvas, double cx, double cy, double radius, const cv::Scalar& colour);
void draw_padlock(Canvas& canvas, const UiRect& box, bool closed, const cv::Scalar& colour);
void draw_bin(Canvas& canvas, const UiRect& box, const cv::Scalar& colour, const cv::Scalar& background);
// An 8-bit BGRA picture scaled to fill `box`, blended over what is there by its alpha.
void draw_picture(Canvas& canvas, const UiRect& box, const cv::Mat& picture);

} // namespace gemsight::sim
