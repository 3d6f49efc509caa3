// The scriptable desktop: stacking order, painting by compositing hosted windows, input routing.
#include "platform/fake/fake_desktop.hpp"

#include <opencv2/imgproc.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace gemsight::platform::fake {

const char* to_string(MouseEventKind kind) {
    switch (kind) {
    case MouseEventKind::move:
        return "move";
    case MouseEventKind::press:
        return "press";
    case MouseEventKind::release:
        return "release";
    case MouseEventKind::click:
        return "click";
    }
    return "?";
}

namespace {

// The window's pixels as 8-bit BGR of exactly `size`, padded with black or cut as needed.
cv::Mat normalised_content(const cv::Mat& content, core::Size size, const cv::Scalar& fill) {
    if (content.type() == CV_8UC3 && content.cols == size.width && content.rows == size.height) {
        return content; // already what a capture needs: read it in place instead of copying it
    }
    cv::Mat out(size.height, size.width, CV_8UC3, fill);
    if (content.empty()) {
        return out;
    }
    cv::Mat bgr;
    if (content.depth() != CV_8U) {
        throw PlatformError("Fake window painted a non 8-bit image");
    }
    switch (content.channels()) {
    case 1:
        cv::cvtColor(content, bgr, cv::COLOR_GRAY2BGR);
        break;
    case 3:
        bgr = content;
        break;
    case 4:
        cv::cvtColor(content, bgr, cv::COLOR_BGRA2BGR);
        break;
    default:
        throw PlatformError("Fake window painted an image with an unsupported channel count");
    }
    out.setTo(cv::Scalar::all(0));
    const int w = std::min(bgr.cols, size.width);
    const int h = std::min(bgr.rows, size.height);
    if (w > 0 && h > 0) {
        bgr(cv::Rect(0, 0, w, h)).copyTo(out(cv::Rect(0, 0, w, h)));
    }
    return out;
}

bool contains(const core::Region& r, core::Point p) {
    return p.x >= r.x0() && p.x < r.x1() && p.y >= r.y0() && p.y < r.y1();
}

core::Region client_region(const FakeWindowSpec& window_spec) {
    return {window_spec.client_origin,
            {window_spec.client_origin.x + window_spec.client_size.width,
             window_spec.client_origin.y + window_spec.client_size.height}};
}

bool painted(const FakeWindowSpec& window_spec) {
    return window_spec.visible && !window_spec.minimized;
}

} // namespace

FakeDesktop::FakeDesktop() : FakeDesktop(Options{}) {}

FakeDesktop::FakeDesktop(Options options) : options_(std::move(options)) {
    set_bits_per_pixel(options_.bits_per_pixel);
}

FakeDesktop::Window& FakeDesktop::window_locked(WindowHandle window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) {
        throw PlatformError(fmt::format("Invalid window handle {:#x}", window));
    }
    return it->second;
}

void FakeDesktop::bring_to_top_locked(WindowHandle window) {
    std::erase(z_order_, window);
    z_order_.insert(z_order_.begin(), window);
}

WindowHandle FakeDesktop::window_at_locked(core::Point screen_point) const {
    for (const WindowHandle handle : z_order_) {
        const auto& window_spec = windows_.at(handle).window_spec;
        if (painted(window_spec) && contains(client_region(window_spec), screen_point)) {
            return handle;
        }
    }
    return 0;
}

WindowHandle FakeDesktop::add_window(FakeWindowSpec window_spec) {
    const std::lock_guard lock(mutex_);
    WindowHandle handle = next_handle_;
    if (reused_handle_ != 0 && !windows_.contains(reused_handle_)) {
        handle = std::exchange(reused_handle_, 0);
    } else {
        next_handle_ += 0x10;
    }
    const bool foreground = window_spec.foreground;
    windows_.emplace(handle, Window{std::move(window_spec)});
    if (foreground) {
        z_order_.insert(z_order_.begin(), handle);
        foreground_ = handle;
    } else {
        z_order_.push_back(handle);
    }
    return handle;
}

void FakeDesktop::remove_window(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    window_locked(window);
    windows_.erase(window);
    std::erase(z_order_, window);
    if (foreground_ == window) {
        foreground_ = 0;
    }
    if (capture_ == window) {
        capture_ = 0;
    }
}

void FakeDesktop::reuse_handle_next(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    reused_handle_ = window;
}

void FakeDesktop::set_title(WindowHandle window, std::string title) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.title = std::move(title);
}

void FakeDesktop::set_client_size(WindowHandle window, core::Size client_size) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.client_size = client_size;
}

void FakeDesktop::move_client_to(WindowHandle window, core::Point client_origin) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.client_origin = client_origin;
}

void FakeDesktop::set_minimized(WindowHandle window, bool minimized) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.minimized = minimized;
    if (minimized && foreground_ == window) {
        foreground_ = 0;
    }
}

void FakeDesktop::set_maximized(WindowHandle window, bool maximized) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.maximized = maximized;
}

void FakeDesktop::set_visible(WindowHandle window, bool visible) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.visible = visible;
}

void FakeDesktop::set_app(WindowHandle window, std::shared_ptr<FakeWindow> app) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.app = std::move(app);
}

void FakeDesktop::set_image(WindowHandle window, cv::Mat image) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.image = std::move(image);
}

void FakeDesktop::lose_foreground() {
    const std::lock_guard lock(mutex_);
    foreground_ = 0;
}

void FakeDesktop::set_bits_per_pixel(int bits_per_pixel) {
    if (bits_per_pixel != 24 && bits_per_pixel != 32) {
        throw std::invalid_argument("bits_per_pixel must be 24 or 32");
    }
    const std::lock_guard lock(mutex_);
    options_.bits_per_pixel = bits_per_pixel;
}

void FakeDesktop::fail_captures(std::optional<std::string> message) {
    const std::lock_guard lock(mutex_);
    capture_failure_ = std::move(message);
}

int FakeDesktop::add_input_hook(InputHook hook) {
    const std::lock_guard lock(mutex_);
    const int id = next_hook_id_++;
    hooks_.emplace(id, std::move(hook));
    return id;
}

void FakeDesktop::remove_input_hook(int id) {
    const std::lock_guard lock(mutex_);
    hooks_.erase(id);
}

int FakeDesktop::add_capture_hook(CaptureHook hook) {
    const std::lock_guard lock(mutex_);
    const int id = next_hook_id_++;
    capture_hooks_.emplace(id, std::move(hook));
    return id;
}

void FakeDesktop::remove_capture_hook(int id) {
    const std::lock_guard lock(mutex_);
    capture_hooks_.erase(id);
}

std::vector<MouseEvent> FakeDesktop::input_log() const {
    const std::lock_guard lock(mutex_);
    return input_log_;
}

void FakeDesktop::clear_input_log() {
    const std::lock_guard lock(mutex_);
    input_log_.clear();
}

WindowHandle FakeDesktop::foreground_window() const {
    const std::lock_guard lock(mutex_);
    return foreground_;
}

core::Point FakeDesktop::pointer() const {
    const std::lock_guard lock(mutex_);
    return pointer_;
}

bool FakeDesktop::left_button_down() const {
    const std::lock_guard lock(mutex_);
    return button_down_;
}

int FakeDesktop::enumeration_count() const {
    const std::lock_guard lock(mutex_);
    return enumeration_count_;
}

int FakeDesktop::capture_count() const {
    const std::lock_guard lock(mutex_);
    return capture_count_;
}

core::Size FakeDesktop::screen_size() const {
    const std::lock_guard lock(mutex_);
    return options_.screen_size;
}

std::vector<WindowInfo> FakeDesktop::list_windows() {
    const std::lock_guard lock(mutex_);
    ++enumeration_count_;
    std::vector<WindowInfo> out;
    out.reserve(z_order_.size());
    for (const WindowHandle handle : z_order_) {
        out.push_back({handle, windows_.at(handle).window_spec.title});
    }
    return out;
}

WindowHandle FakeDesktop::find_window(const std::string& title) {
    const std::lock_guard lock(mutex_);
    for (const WindowHandle handle : z_order_) {
        if (windows_.at(handle).window_spec.title == title) {
            return handle;
        }
    }
    return 0;
}

std::vector<WindowHandle> FakeDesktop::enum_windows() {
    const std::lock_guard lock(mutex_);
    ++enumeration_count_;
    return z_order_;
}

std::string FakeDesktop::get_window_text(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    return window_locked(window).window_spec.title;
}

bool FakeDesktop::is_window(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    return windows_.contains(window);
}

std::optional<std::uint64_t> FakeDesktop::window_process_id(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    const auto it = windows_.find(window);
    return it == windows_.end() ? std::nullopt : it->second.window_spec.process_id;
}

bool FakeDesktop::is_foreground(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    window_locked(window);
    return foreground_ == window;
}

bool FakeDesktop::is_minimized(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    return window_locked(window).window_spec.minimized;
}

bool FakeDesktop::is_maximized(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    return window_locked(window).window_spec.maximized;
}

bool FakeDesktop::is_visible(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    return window_locked(window).window_spec.visible;
}

void FakeDesktop::restore(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    auto& window_spec = window_locked(window).window_spec;
    window_spec.minimized = false;
    window_spec.maximized = false;
}

void FakeDesktop::show(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    window_locked(window).window_spec.visible = true;
}

void FakeDesktop::set_foreground(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    window_locked(window);
    foreground_ = window;
    bring_to_top_locked(window);
}

ClientRect FakeDesktop::get_client_rect(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    const auto& window_spec = window_locked(window).window_spec;
    // A minimised window has no client area, as on real desktops.
    if (window_spec.minimized) {
        return {0, 0, 0, 0};
    }
    return {0, 0, window_spec.client_size.width, window_spec.client_size.height};
}

core::Point FakeDesktop::client_to_screen(WindowHandle window, core::Point client_point) {
    const std::lock_guard lock(mutex_);
    const auto& window_spec = window_locked(window).window_spec;
    return {window_spec.client_origin.x + client_point.x, window_spec.client_origin.y + client_point.y};
}

ScreenBitmap FakeDesktop::capture_screen(const core::Region& screen_region) {
    if (screen_region.empty()) {
        throw PlatformError("Screen capture of an empty rectangle");
    }
    std::vector<CaptureHook> capture_hooks;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [id, hook] : capture_hooks_) {
            capture_hooks.push_back(hook);
        }
    }
    // Outside the lock: a hook may change the desktop, as a window closing mid-capture would.
    for (const auto& hook : capture_hooks) {
        hook(screen_region);
    }
    struct Layer {
        FakeWindowSpec window_spec;
    };
    std::vector<Layer> layers; // bottom to top
    cv::Scalar background;
    int bits_per_pixel = 0;
    core::Size screen{};
    core::Point screen_origin{};
    {
        const std::lock_guard lock(mutex_);
        ++capture_count_;
        if (capture_failure_) {
            throw PlatformError(*capture_failure_);
        }
        background = options_.background;
        bits_per_pixel = options_.bits_per_pixel;
        screen = options_.screen_size;
        screen_origin = options_.screen_origin;
        for (auto it = z_order_.rbegin(); it != z_order_.rend(); ++it) {
            const auto& window_spec = windows_.at(*it).window_spec;
            if (painted(window_spec)) {
                layers.push_back({window_spec});
            }
        }
    }

    const int width = screen_region.width();
    const int height = screen_region.height();
    // Off-screen parts stay black; the screen itself shows the desktop background.
    cv::Mat canvas(height, width, CV_8UC3, cv::Scalar::all(0));
    const cv::Rect wanted(screen_region.x0(), screen_region.y0(), width, height);
    const cv::Rect on_screen =
        wanted & cv::Rect(screen_origin.x, screen_origin.y, screen.width, screen.height);
    if (!on_screen.empty()) {
        canvas(on_screen - wanted.tl()).setTo(background);
    }
    for (const auto& layer : layers) {
        const auto& window_spec = layer.window_spec;
        const cv::Rect client(window_spec.client_origin.x, window_spec.client_origin.y,
                              window_spec.client_size.width, window_spec.client_size.height);
        const cv::Rect visible = client & on_screen;
        if (visible.empty()) {
            continue;
        }
        // Rendering runs outside the lock so a hosted app may call back into the desktop.
        const cv::Mat content =
            window_spec.app ? window_spec.app->render(window_spec.client_size) : window_spec.image;
        const cv::Mat pixels = normalised_content(content, window_spec.client_size, window_spec.fill);
        pixels(visible - client.tl()).copyTo(canvas(visible - wanted.tl()));
    }

    ScreenBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bits_per_pixel = bits_per_pixel;
    const int bytes_per_pixel = bits_per_pixel / 8;
    const auto row_bytes = static_cast<std::size_t>((width * bytes_per_pixel + 3) / 4 * 4);
    bitmap.bits.assign(row_bytes * static_cast<std::size_t>(height), 0);
    if (bytes_per_pixel == 3) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(bitmap.bits.data() + row_bytes * static_cast<std::size_t>(y),
                        canvas.ptr<std::uint8_t>(y), static_cast<std::size_t>(width) * 3);
        }
    } else {
        // Written in place; the unused fourth byte (opaque here) must never reach a caller.
        cv::Mat bgrx(height, width, CV_8UC4, bitmap.bits.data(), row_bytes);
        cv::cvtColor(canvas, bgrx, cv::COLOR_BGR2BGRA);
    }
    return bitmap;
}

void FakeDesktop::deliver(MouseEventKind kind, core::Point screen_point) {
    MouseEvent event;
    std::shared_ptr<FakeWindow> app;
    std::vector<InputHook> hooks;
    {
        const std::lock_guard lock(mutex_);
        pointer_ = screen_point;
        WindowHandle target = (button_down_ && capture_ != 0) ? capture_ : window_at_locked(screen_point);
        if ((kind == MouseEventKind::press || kind == MouseEventKind::click) && target != 0 &&
            options_.click_activates) {
            foreground_ = target;
            bring_to_top_locked(target);
        }
        if (kind == MouseEventKind::press) {
            button_down_ = true;
            capture_ = target;
        } else if (kind == MouseEventKind::release) {
            button_down_ = false;
            capture_ = 0;
        }
        event.kind = kind;
        event.screen = screen_point;
        event.target = target;
        event.left_button_down = button_down_;
        if (target != 0) {
            const auto& window_spec = windows_.at(target).window_spec;
            event.client = {screen_point.x - window_spec.client_origin.x,
                            screen_point.y - window_spec.client_origin.y};
            app = window_spec.app;
        }
        input_log_.push_back(event);
        hooks.reserve(hooks_.size());
        for (const auto& [id, hook] : hooks_) {
            hooks.push_back(hook);
        }
    }
    if (app) {
        app->on_mouse_event(event);
    }
    for (const auto& hook : hooks) {
        hook(event);
    }
}

void FakeDesktop::move_pointer(core::Point screen_point) {
    deliver(MouseEventKind::move, screen_point);
}

void FakeDesktop::left_press(core::Point screen_point) {
    deliver(MouseEventKind::press, screen_point);
}

void FakeDesktop::left_release(core::Point screen_point) {
    deliver(MouseEventKind::release, screen_point);
}

void FakeDesktop::left_click(core::Point screen_point) {
    deliver(MouseEventKind::click, screen_point);
}

void FakeDesktop::player_moves_pointer(core::Point screen_point) {
    deliver(MouseEventKind::move, screen_point);
}

std::vector<core::Region> FakeDesktop::screen_regions() {
    const std::lock_guard lock(mutex_);
    const core::Point origin = options_.screen_origin;
    return {core::Region{origin,
                         {origin.x + options_.screen_size.width, origin.y + options_.screen_size.height}}};
}

} // namespace gemsight::platform::fake
