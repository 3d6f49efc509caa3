// Plain Xlib client windows for the desktop tests, on a connection of their own like a real program's,
// recording the pointer events that reach them.
#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace gemsight::testing {

struct TestWindowOptions {
    std::string title;
    bool utf8_title = true; // _NET_WM_NAME in UTF-8; otherwise only WM_NAME as STRING
    int x = 40;
    int y = 40;
    int width = 320;
    int height = 200;
    bool decorated = true;
};

// A pointer event as the window saw it, in its own coordinates.
enum class PointerKind { press, release, motion };

struct PointerRecord {
    PointerKind kind = PointerKind::motion;
    int x = 0;
    int y = 0;
    bool left_button_held = false; // before the event
    friend bool operator==(const PointerRecord&, const PointerRecord&) = default;
};

class TestClient {
public:
    explicit TestClient(const std::string& display_name);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    [[nodiscard]] _XDisplay* display() const { return display_; }

    // Creates and maps a window and waits until it is on screen; returns its id.
    unsigned long create_window(const TestWindowOptions& options);
    void destroy_window(unsigned long window);
    // Draws a BGR image at the client area's top-left corner and waits until the server has it.
    void put_image(unsigned long window, const cv::Mat& bgr);
    void iconify(unsigned long window);
    void maximize(unsigned long window);
    void unmap(unsigned long window);

    // Waits until `condition` holds, handling events meanwhile.
    bool wait_until(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the window has seen at least `count` pointer events; returns them all.
    std::vector<PointerRecord>
    wait_for_pointer_events(unsigned long window, std::size_t count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    [[nodiscard]] cv::Size screen_size() const;
    // The screen position of a client point, as the server computes it for this client.
    [[nodiscard]] cv::Point to_screen(unsigned long window, cv::Point client_point) const;
    // The pointer events the window has seen so far (handled events only: see wait_until).
    [[nodiscard]] std::vector<PointerRecord> pointer_events(unsigned long window) {
        return pointer_events_[window];
    }
    // Frame extents (left, right, top, bottom) the window manager reported, if any.
    [[nodiscard]] std::optional<std::vector<long>> frame_extents(unsigned long window);

private:
    void handle(const void* event);
    bool managed(unsigned long window);

    _XDisplay* display_ = nullptr;
    std::map<unsigned long, std::vector<PointerRecord>> pointer_events_;
    std::map<unsigned long, bool> exposed_;
};

} // namespace gemsight::testing
