// UI-unit drawing primitives and the game's small icons.
#include "sim/render/shapes.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gemsight::sim {

cv::Scalar rarity_colour(int rarity) {
    switch (rarity) {
    case 5:
        return {3, 186, 255};
    case 4:
        return {250, 82, 148};
    case 3:
        return {220, 140, 40};
    case 2:
        return {80, 180, 60};
    default:
        return {150, 150, 150};
    }
}

int Canvas::px(double ui_x) const {
    return static_cast<int>(std::lround((ui_x - origin_x_) * unit_));
}
int Canvas::py(double ui_y) const {
    return static_cast<int>(std::lround((ui_y - origin_y_) * unit_));
}
int Canvas::length(double ui) const {
    return std::max(1, static_cast<int>(std::lround(ui * unit_)));
}

cv::Rect Canvas::rect(const UiRect& r) const {
    const int x0 = px(r.x0);
    const int y0 = py(r.y0);
    return {x0, y0, px(r.x1) - x0, py(r.y1) - y0};
}

cv::Point Canvas::fixed(double x, double y) const {
    constexpr double scale = 1 << shift;
    return {static_cast<int>(std::lround((x - origin_x_) * unit_ * scale)),
            static_cast<int>(std::lround((y - origin_y_) * unit_ * scale))};
}

void Canvas::fill(const UiRect& r, const cv::Scalar& colour) {
    const cv::Rect box = rect(r) & cv::Rect(0, 0, image_.cols, image_.rows);
    if (!box.empty()) {
        image_(box).setTo(colour);
    }
}

void Canvas::frame(const UiRect& r, double thickness, const cv::Scalar& colour) {
    fill({r.x0, r.y0, r.x1, r.y0 + thickness}, colour);
    fill({r.x0, r.y1 - thickness, r.x1, r.y1}, colour);
    fill({r.x0, r.y0, r.x0 + thickness, r.y1}, colour);
    fill({r.x1 - thickness, r.y0, r.x1, r.y1}, colour);
}

void Canvas::disc(double x, double y, double radius, const cv::Scalar& colour) {
    cv::circle(image_, fixed(x, y), static_cast<int>(std::lround(radius * unit_ * (1 << shift))), colour,
               cv::FILLED, cv::LINE_AA, shift);
}

void Canvas::ring(double x, double y, double radius, double thickness, const cv::Scalar& colour) {
    cv::circle(image_, fixed(x, y), static_cast<int>(std::lround(radius * unit_ * (1 << shift))), colour,
               length(thickness), cv::LINE_AA, shift);
}

void Canvas::polygon(const std::vector<cv::Point2d>& points, const cv::Scalar& colour) {
    std::vector<cv::Point> fixed_points;
    fixed_points.reserve(points.size());
    for (const auto& p : points) {
        fixed_points.push_back(fixed(p.x, p.y));
    }
    cv::fillPoly(image_, std::vector<std::vector<cv::Point>>{fixed_points}, colour, cv::LINE_AA, shift);
}

void Canvas::line(cv::Point2d a, cv::Point2d b, double thickness, const cv::Scalar& colour) {
    cv::line(image_, fixed(a.x, a.y), fixed(b.x, b.y), colour, length(thickness), cv::LINE_AA, shift);
}

void draw_gem(Canvas& canvas, double cx, double cy, double radius, const cv::Scalar& colour) {
    std::vector<cv::Point2d> outline;
    for (int i = 0; i < 6; ++i) {
        const double angle = CV_PI / 3.0 * i + CV_PI / 6.0;
        outline.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    canvas.polygon(outline, colour);
    const cv::Scalar facet = colour * 0.6;
    canvas.polygon({{cx, cy - radius * 0.55},
                    {cx + radius * 0.48, cy},
                    {cx, cy + radius * 0.55},
                    {cx - radius * 0.48, cy}},
                   facet);
}

void draw_padlock(Canvas& canvas, const UiRect& box, bool closed, const cv::Scalar& colour) {
    const double w = box.width();
    const double h = box.height();
    const UiRect body{box.x0 + w * 0.22, box.y0 + h * 0.46, box.x1 - w * 0.22, box.y1 - h * 0.14};
    canvas.fill(body, colour);
    const double shackle_x = closed ? box.x0 + w * 0.5 : box.x0 + w * 0.66;
    const double shackle_y = closed ? box.y0 + h * 0.40 : box.y0 + h * 0.32;
    canvas.ring(shackle_x, shackle_y, w * 0.19, w * 0.08, colour);
    if (closed) {
        canvas.fill({box.x0 + w * 0.31, box.y0 + h * 0.38, box.x0 + w * 0.37, body.y0}, colour);
        canvas.fill({box.x1 - w * 0.37, box.y0 + h * 0.38, box.x1 - w * 0.31, body.y0}, colour);
    }
}

void draw_bin(Canvas& canvas, const UiRect& box, const cv::Scalar& colour, const cv::Scalar& background) {
    const double w = box.width();
    const double h = box.height();
    canvas.fill({box.x0 + w * 0.2, box.y0 + h * 0.2, box.x1 - w * 0.2, box.y0 + h * 0.28}, colour);
    canvas.fill({box.x0 + w * 0.4, box.y0 + h * 0.12, box.x1 - w * 0.4, box.y0 + h * 0.2}, colour);
    canvas.polygon({{box.x0 + w * 0.26, box.y0 + h * 0.32},
                    {box.x1 - w * 0.26, box.y0 + h * 0.32},
                    {box.x1 - w * 0.31, box.y1 - h * 0.14},
                    {box.x0 + w * 0.31, box.y1 - h * 0.14}},
                   colour);
    for (int i = 0; i < 2; ++i) {
        const double x = box.x0 + w * (0.43 + 0.14 * i);
        canvas.fill({x - w * 0.03, box.y0 + h * 0.4, x + w * 0.03, box.y1 - h * 0.24}, background);
    }
}

void draw_picture(Canvas& canvas, const UiRect& box, const cv::Mat& picture) {
    const cv::Rect placed = canvas.rect(box);
    cv::Mat& image = canvas.image();
    const cv::Rect visible = placed & cv::Rect(0, 0, image.cols, image.rows);
    if (visible.empty() || picture.empty()) {
        return;
    }
    // Scaled with premultiplied alpha, so that transparent pixels lend no colour to the edges.
    cv::Mat premultiplied;
    picture.convertTo(premultiplied, CV_32FC4, 1.0 / 255.0);
    std::vector<cv::Mat> channels;
    cv::split(premultiplied, channels);
    for (int c = 0; c < 3; ++c) {
        channels[static_cast<std::size_t>(c)] = channels[static_cast<std::size_t>(c)].mul(channels[3]);
    }
    cv::merge(channels, premultiplied);
    const bool shrinking = placed.width < picture.cols || placed.height < picture.rows;
    cv::Mat scaled;
    cv::resize(premultiplied, scaled, placed.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    for (int y = visible.y; y < visible.y + visible.height; ++y) {
        const auto* source = scaled.ptr<cv::Vec4f>(y - placed.y);
        auto* pixel = image.ptr<cv::Vec3b>(y);
        for (int x = visible.x; x < visible.x + visible.width; ++x) {
            const cv::Vec4f& s = source[x - placed.x];
            const float keep = 1.0F - std::clamp(s[3], 0.0F, 1.0F);
            for (int c = 0; c < 3; ++c) {
                pixel[x][c] = cv::saturate_cast<std::uint8_t>(s[c] * 255.0F + pixel[x][c] * keep);
            }
        }
    }
}

} // namespace gemsight::sim
