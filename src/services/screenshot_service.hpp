// Pictures of the game window for the UI: a resized capture as a data URI (live preview), and a saved
// PNG or JPEG of the client area with the player's UID and currency balances blacked out.
#pragma once

#include "layout/resolution_profile.hpp"
#include "window/window_manager.hpp"

#include <opencv2/core.hpp>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace gemsight::services {

// Format of a saved file.
enum class ScreenshotSaveFormat { JPG, PNG };
// Format of a data URI.
enum class ImageFormat { JPG, JPEG, PNG, WEBP };

inline constexpr std::array<std::pair<ScreenshotSaveFormat, std::string_view>, 2> SCREENSHOT_SAVE_FORMATS{{
    {ScreenshotSaveFormat::JPG, "jpg"},
    {ScreenshotSaveFormat::PNG, "png"},
}};
inline constexpr std::array<std::pair<ImageFormat, std::string_view>, 4> IMAGE_FORMATS{{
    {ImageFormat::JPG, "jpg"},
    {ImageFormat::JPEG, "jpeg"},
    {ImageFormat::PNG, "png"},
    {ImageFormat::WEBP, "webp"},
}};

[[nodiscard]] std::string_view to_string(ScreenshotSaveFormat format);
[[nodiscard]] std::string_view to_string(ImageFormat format);
[[nodiscard]] std::optional<ScreenshotSaveFormat> parse_screenshot_save_format(std::string_view text);
[[nodiscard]] std::optional<ImageFormat> parse_image_format(std::string_view text);

// A title may become part of a file name only when it is one or more ASCII letters, digits or hyphens.
inline constexpr std::string_view SCREENSHOT_TITLE_PATTERN = "^[a-zA-Z0-9-]+$";
[[nodiscard]] bool is_valid_screenshot_title(std::string_view title);

// "{title}_{width}x{height}_{YYYYmmdd-HHMMSS}.{format}" with the local time of `when`.
[[nodiscard]] std::string screenshot_file_name(std::string_view title, int width, int height,
                                               ScreenshotSaveFormat format,
                                               std::chrono::system_clock::time_point when);

// True for a name `screenshot_file_name` can make (a valid title, a size, a timestamp, "png" or "jpg"),
// and for nothing else: no separator, no "..", never a path.
[[nodiscard]] bool is_screenshot_file_name(std::string_view name);
// The format a saved screenshot's name ends in; absent for any other name.
[[nodiscard]] std::optional<ScreenshotSaveFormat> screenshot_file_format(std::string_view name);

// A region in logical pixels mapped onto a capture of `capture_width` x `capture_height` physical pixels:
// every corner coordinate divided by the capture's logical scale factor, rounded half to even (the
// mapping clicks use).
[[nodiscard]] core::Region logical_region_on_capture(const core::Region& region, int capture_width,
                                                     int capture_height);

class ScreenshotService {
public:
    explicit ScreenshotService(std::shared_ptr<window::WindowManager> window_manager);

    // The whole client area resized to exactly width x height (aspect not kept) as a data URI; nothing
    // when the game window is not in the foreground.
    [[nodiscard]] std::optional<std::string> capture_as_data_uri(int width = 1920, int height = 1080,
                                                                 ImageFormat format = ImageFormat::JPG,
                                                                 int quality = 75);

    // Optionally brings the game to the front (show, restore, activate; 0.2 s pause after each that
    // changed something, on the desktop's clock), captures the client area, optionally blacks out the
    // UID and currency regions, and saves the picture under `screenshot_dir`. Returns (full path, file
    // name). The file is written atomically; the first save into a folder removes the temporaries that
    // interrupted saves left there. Throws std::runtime_error "Game window not found." when the window is
    // gone and std::invalid_argument for a title that may not be part of a file name.
    std::pair<std::string, std::string>
    capture_and_save(const std::filesystem::path& screenshot_dir,
                     const layout::ResolutionProfile& resolution_profile, bool should_focus = true,
                     bool post_process = true, const std::string& title = "Norvane",
                     ScreenshotSaveFormat fmt = ScreenshotSaveFormat::PNG);

private:
    // Encodes and writes the picture atomically (temporary file, fsync, rename, fsync of the folder),
    // so a crash never leaves half a picture under the final name.
    void save_atomically(const cv::Mat& image, const std::filesystem::path& path, const std::string& ext);

    std::shared_ptr<window::WindowManager> window_manager_;
    std::mutex cleaned_mutex_;
    std::set<std::filesystem::path> cleaned_directories_; // folders whose stale temporaries are gone
};

} // namespace gemsight::services
