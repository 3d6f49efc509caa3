// Image helpers shared by the recognizers and the screenshot service: load, grey, save, data URI,
// square sampling regions and masking. Stateless; OpenCV does the pixel work.
#pragma once

#include "core/point.hpp"

#include <opencv2/core/mat.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::imaging {

// Blue first, each 0..255.
struct BgrColor {
    int b = 0;
    int g = 0;
    int r = 0;
};

// Reads the whole file as bytes and decodes them (OpenCV never opens the path itself, so UTF-8 names
// work everywhere). A missing or unreadable file raises std::filesystem::filesystem_error; bytes
// that decode to nothing raise std::invalid_argument "Failed to load image from the provided input.",
// and so do bytes in any format but PNG, JPEG and BMP, which never reach a decoder.
[[nodiscard]] cv::Mat load_image(const std::filesystem::path& path, int flags = cv::IMREAD_COLOR);
[[nodiscard]] cv::Mat load_image(std::span<const std::uint8_t> encoded, int flags = cv::IMREAD_COLOR);
// An already decoded image comes back unchanged (same buffer); `flags` is ignored.
[[nodiscard]] cv::Mat load_image(const cv::Mat& image, int flags = cv::IMREAD_COLOR);

// Grey input unchanged; 3 channels BGR→grey, 4 channels BGRA→grey; anything else raises
// std::invalid_argument "Unsupported image format for grayscale conversion."
[[nodiscard]] cv::Mat to_gray_image(const cv::Mat& image);

// Creates missing parent directories, encodes with `ext` (not the path's extension) and writes the
// encoder's output, even when the encoder reports failure. Returns the encoder's success flag.
bool save_image(const cv::Mat& image, const std::filesystem::path& path, const std::string& ext = ".png",
                const std::vector<int>& params = {});

// "data:{mime};base64,{data}" for png, webp, jpg or jpeg in any case; quality is clamped to 0..100.
[[nodiscard]] std::string image_to_data_uri(const cv::Mat& image, std::string_view fmt = "jpg",
                                            int quality = 75);

// Standard Base64 (RFC 4648) with padding and no line breaks.
[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);

// The square of side 2 * radius + 1 centred on `center`; not clamped to any image.
[[nodiscard]] core::Region make_region_from_center(core::Point center, int radius);

// False exactly when 0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height.
[[nodiscard]] bool region_out_of_bounds(const core::Region& region, int image_width, int image_height);

// Fills exactly the region's pixels with `color`, clipped to the image, in place; returns `image`.
cv::Mat& mask_region(cv::Mat& image, const core::Region& region, BgrColor color = {});

} // namespace gemsight::imaging
