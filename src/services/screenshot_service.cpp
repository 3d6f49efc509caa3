// Screenshots of the game window: data URI previews and masked files.
#include "services/screenshot_service.hpp"

#include "core/utf8_path.hpp"

#include "core/local_time.hpp"
#include "imaging/image_utils.hpp"
#include "layout/logical_size.hpp"
#include "layout/rounding.hpp"
#include "logging/logger.hpp"
#include "settings/atomic_file.hpp"

#include <fmt/format.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace gemsight::services {

namespace {

constexpr double kFocusPauseSeconds = 0.2;

template <typename Enum, std::size_t N>
std::string_view name_of(const std::array<std::pair<Enum, std::string_view>, N>& table, Enum value) {
    for (const auto& [member, text] : table) {
        if (member == value) {
            return text;
        }
    }
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> parse_in(const std::array<std::pair<Enum, std::string_view>, N>& table,
                             std::string_view text) {
    for (const auto& [member, name] : table) {
        if (name == text) {
            return member;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view to_string(ScreenshotSaveFormat format) {
    return name_of(SCREENSHOT_SAVE_FORMATS, format);
}

std::string_view to_string(ImageFormat format) {
    return name_of(IMAGE_FORMATS, format);
}

std::optional<ScreenshotSaveFormat> parse_screenshot_save_format(std::string_view text) {
    return parse_in(SCREENSHOT_SAVE_FORMATS, text);
}

std::optional<ImageFormat> parse_image_format(std::string_view text) {
    return parse_in(IMAGE_FORMATS, text);
}

bool is_valid_screenshot_title(std::string_view title) {
    return !title.empty() && std::all_of(title.begin(), title.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 && (std::isalnum(byte) != 0 || c == '-');
    });
}

std::string screenshot_file_name(std::string_view title, int width, int height, ScreenshotSaveFormat format,
                                 std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const std::tm local = core::local_time(seconds);
    char timestamp[32] = {};
    std::strftime(timestamp, sizeof timestamp, "%Y%m%d-%H%M%S", &local);
    return fmt::format("{}_{}x{}_{}.{}", title, width, height, timestamp, to_string(format));
}

bool is_screenshot_file_name(std::string_view name) {
    static const std::regex pattern(R"([A-Za-z0-9-]+_[1-9]\d{0,5}x[1-9]\d{0,5}_\d{8}-\d{6}\.(png|jpg))");
    return name.size() <= 200 && std::regex_match(name.begin(), name.end(), pattern);
}

std::optional<ScreenshotSaveFormat> screenshot_file_format(std::string_view name) {
    if (!is_screenshot_file_name(name)) {
        return std::nullopt;
    }
    return parse_screenshot_save_format(name.substr(name.rfind('.') + 1));
}

core::Region logical_region_on_capture(const core::Region& region, int capture_width, int capture_height) {
    const double scale = layout::compute_logical_size(capture_width, capture_height).scale_factor;
    const auto map = [scale](int v) { return layout::round_half_even(v / scale); };
    return {{map(region.x0()), map(region.y0())}, {map(region.x1()), map(region.y1())}};
}

ScreenshotService::ScreenshotService(std::shared_ptr<window::WindowManager> window_manager)
    : window_manager_(std::move(window_manager)) {}

void ScreenshotService::save_atomically(const cv::Mat& image, const std::filesystem::path& path,
                                        const std::string& ext) {
    const std::filesystem::path directory = path.parent_path();
    std::filesystem::create_directories(directory);
    {
        // The first save into a folder removes what saves interrupted by a crash left there; later
        // ones (possibly running now on another thread) are this process's own.
        const std::lock_guard lock(cleaned_mutex_);
        if (cleaned_directories_.insert(directory).second) {
            if (const std::size_t removed = settings::remove_stale_temporaries(directory); removed > 0) {
                logging::logger().info("[ScreenshotService] Removed {} unfinished screenshot file(s).",
                                       removed);
            }
        }
    }
    std::vector<std::uint8_t> encoded;
    // The file is written whatever the encoder reports, as it always was; a failed encode leaves it
    // empty.
    (void)cv::imencode(ext, image, encoded);
    settings::atomic_write_file(
        path, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
}

std::optional<std::string> ScreenshotService::capture_as_data_uri(int width, int height, ImageFormat format,
                                                                  int quality) {
    if (!window_manager_->target_is_active()) {
        return std::nullopt;
    }
    const cv::Mat image = window_manager_->screenshot();
    cv::Mat resized;
    cv::resize(image, resized, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    logging::logger().debug("[ScreenshotService] Successfully captured and resized window.");
    return imaging::image_to_data_uri(resized, to_string(format), quality);
}

std::pair<std::string, std::string>
ScreenshotService::capture_and_save(const std::filesystem::path& screenshot_dir,
                                    const layout::ResolutionProfile& resolution_profile, bool should_focus,
                                    bool post_process, const std::string& title, ScreenshotSaveFormat fmt) {
    // The title becomes part of a path: nothing but the safe characters may get that far.
    if (!is_valid_screenshot_title(title)) {
        throw std::invalid_argument(fmt::format("Invalid screenshot title: {}", title));
    }
    const auto& log = logging::logger();
    if (!window_manager_->target_exists()) {
        throw std::runtime_error("Game window not found.");
    }
    if (should_focus) {
        log.debug("[ScreenshotService] Activating game window before screenshot.");
        // The pauses go through the desktop's clock: real time in the program, virtual time in tests.
        auto& clock = window_manager_->desktop().clock();
        if (window_manager_->show()) {
            clock.sleep_seconds(kFocusPauseSeconds);
        }
        if (window_manager_->restore()) {
            clock.sleep_seconds(kFocusPauseSeconds);
        }
        if (window_manager_->activate()) {
            clock.sleep_seconds(kFocusPauseSeconds);
        }
    }
    log.debug("[ScreenshotService] Capturing screenshot of the game window.");
    cv::Mat image = window_manager_->screenshot();
    const int width = image.cols;
    const int height = image.rows;
    log.debug("[ScreenshotService] Resolution: {} x {}", width, height);
    if (post_process) {
        log.debug("[ScreenshotService] Applying post-processing to the screenshot.");
        imaging::mask_region(
            image, logical_region_on_capture(resolution_profile.MASK_ESSENCE_REGION_UID(), width, height));
        imaging::mask_region(image, logical_region_on_capture(
                                        resolution_profile.MASK_ESSENCE_REGION_CURRENCY(), width, height));
    }
    const std::string file_name =
        screenshot_file_name(title, width, height, fmt, std::chrono::system_clock::now());
    log.debug("[ScreenshotService] Saving screenshot as {}", file_name);
    const std::filesystem::path path = screenshot_dir / core::utf8_path(file_name);
    save_atomically(image, path, "." + std::string(to_string(fmt)));
    return {core::utf8_text(path), file_name};
}

} // namespace gemsight::services
