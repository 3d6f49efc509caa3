// Recording stand-ins for a physical window: a capture source and window actions.
#pragma once

#include "core/interfaces.hpp"

#include <opencv2/core.hpp>

#include <vector>

namespace gemsight::window::testing {

// Serves a fixed frame (a deterministic pattern, so resizing changes pixels), or a region of it, and
// counts captures.
class FakeImageSource : public core::ImageSource {
public:
    FakeImageSource(int width, int height) { set_frame(width, height); }

    void set_frame(int width, int height) {
        reported_size = {width, height};
        if (width <= 0 || height <= 0) {
            frame = cv::Mat();
            return;
        }
        frame = cv::Mat(height, width, CV_8UC3);
        cv::RNG rng(width * 31 + height);
        rng.fill(frame, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    }

    cv::Mat screenshot(const std::optional<core::Region>& relative_region) override {
        ++captures;
        regions_asked.push_back(relative_region);
        if (!relative_region) {
            return frame;
        }
        // The window layer does not clip: a region outside the frame is a fault of the caller here.
        return frame(cv::Rect(relative_region->x0(), relative_region->y0(), relative_region->width(),
                              relative_region->height()))
            .clone();
    }
    core::Size get_client_size() override {
        ++size_queries;
        return reported_size;
    }

    cv::Mat frame;
    core::Size reported_size;
    int captures = 0;
    int size_queries = 0;
    std::vector<std::optional<core::Region>> regions_asked;
};

struct DragCall {
    int start_x, start_y, end_x, end_y, step;
    double max_drag;
};

class FakeWindowActions : public core::WindowActions {
public:
    bool target_exists() override { return exists; }
    bool target_is_active() override { return active; }
    bool restore() override { return restore_result; }
    bool activate() override { return activate_result; }
    bool show() override { return show_result; }
    void click(int x, int y) override { clicks.push_back({x, y}); }
    void wait(double seconds) override { waits.push_back(seconds); }
    core::DragResult progressive_drag(int start_x, int start_y, int end_x, int end_y, int step,
                                      double max_drag, const core::DragStepCallback& on_step) override {
        drags.push_back({start_x, start_y, end_x, end_y, step, max_drag});
        bool stopped = false;
        // Reports physical pointer positions to the callback, as the window layer does.
        for (int i = 0; i < steps_to_report && !stopped; ++i) {
            stopped = on_step && on_step(i, start_x, start_y - i);
        }
        return {drag_distance, stopped};
    }

    bool exists = true;
    bool active = false;
    bool restore_result = true;
    bool activate_result = false;
    bool show_result = true;
    int drag_distance = 0;
    int steps_to_report = 0;
    std::vector<core::Point> clicks;
    std::vector<double> waits;
    std::vector<DragCall> drags;
};

} // namespace gemsight::window::testing
