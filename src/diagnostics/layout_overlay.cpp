// Drawing of the layout over a capture.
#include "diagnostics/layout_overlay.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "window/scaling_image_source.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <variant>

namespace gemsight::diagnostics {
namespace {

const std::array<cv::Scalar, 8> kPalette = {
    cv::Scalar(0, 255, 255), cv::Scalar(255, 0, 255), cv::Scalar(0, 255, 0),   cv::Scalar(255, 128, 0),
    cv::Scalar(0, 128, 255), cv::Scalar(255, 255, 0), cv::Scalar(128, 0, 255), cv::Scalar(0, 0, 255),
};

// Text with a dark outline so it stays readable on any background.
void draw_label(cv::Mat& image, const std::string& text, cv::Point origin, const cv::Scalar& color) {
    origin.x = std::clamp(origin.x, 0, std::max(0, image.cols - 8));
    origin.y = std::clamp(origin.y, 12, std::max(12, image.rows - 2));
    cv::putText(image, text, origin, cv::FONT_HERSHEY_SIMPLEX, 0.4, cv::Scalar(0, 0, 0), 3, cv::LINE_AA);
    cv::putText(image, text, origin, cv::FONT_HERSHEY_SIMPLEX, 0.4, color, 1, cv::LINE_AA);
}

void draw_point(cv::Mat& image, core::Point p, const cv::Scalar& color, int size) {
    cv::drawMarker(image, cv::Point(p.x, p.y), color, cv::MARKER_CROSS, size, 2);
}

void draw_member(cv::Mat& image, const layout::ProfileMember& member, const cv::Scalar& color) {
    const std::string name(member.name);
    if (const auto* region = std::get_if<core::Region>(&member.value)) {
        // p1 is excluded, so the outline's last row and column are x1 - 1 and y1 - 1.
        cv::rectangle(image, cv::Point(region->x0(), region->y0()),
                      cv::Point(region->x1() - 1, region->y1() - 1), color, 1);
        draw_label(image, name, cv::Point(region->x0(), region->y0() - 4), color);
    } else if (const auto* point = std::get_if<core::Point>(&member.value)) {
        draw_point(image, *point, color, 14);
        draw_label(image, name, cv::Point(point->x + 8, point->y - 8), color);
    } else if (const auto* grid = std::get_if<layout::PointGrid>(&member.value)) {
        for (const auto& row : *grid) {
            for (const auto& p : row) {
                draw_point(image, p, color, 6);
            }
        }
        if (!grid->empty() && !grid->front().empty()) {
            const core::Point first = grid->front().front();
            draw_label(image, name, cv::Point(first.x, first.y - 10), color);
        }
    } else if (const auto* size = std::get_if<core::Size>(&member.value)) {
        draw_label(image, name + " " + std::to_string(size->width) + "x" + std::to_string(size->height),
                   cv::Point(4, 14), color);
    }
}

// The grid lists are two halves of one set of click points: draw every column x row crossing.
void draw_icon_grid(cv::Mat& image, const layout::ResolutionProfile& profile, const cv::Scalar& color) {
    const auto xs = profile.essence_icon_x_list();
    const auto ys = profile.essence_icon_y_list();
    for (const int y : ys) {
        for (const int x : xs) {
            draw_point(image, {x, y}, color, 20);
        }
    }
    if (!xs.empty() && !ys.empty()) {
        draw_label(image, "essence_icon_x_list / essence_icon_y_list",
                   cv::Point(xs.front() - 60, ys.front() - 14), color);
    }
}

} // namespace

LayoutOverlay draw_layout_overlay(const cv::Mat& capture) {
    // The same path a capture takes: physical frame -> logical frame.
    window::ScalingImageSource scaled(std::make_shared<core::InMemoryImageSource>(capture));
    LayoutOverlay overlay{.image = scaled.screenshot().clone(), .logical = scaled.logical_size()};
    const auto profile = layout::build_resolution_profile(overlay.logical.width, overlay.logical.height);
    std::size_t colour_index = 0;
    for (const auto& member : layout::describe(*profile)) {
        if (member.name == "essence_icon_x_list") {
            draw_icon_grid(overlay.image, *profile, kPalette[colour_index++ % kPalette.size()]);
        } else if (member.name != "essence_icon_y_list") {
            draw_member(overlay.image, member, kPalette[colour_index++ % kPalette.size()]);
        }
    }
    return overlay;
}

} // namespace gemsight::diagnostics
