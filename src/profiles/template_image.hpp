// Template images of a profile: PNG only, checked before any pixel is decoded.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <string_view>

namespace gemsight::profiles {

struct TemplateImageLimits {
    int max_width;
    int max_height;
    std::size_t max_file_bytes;
};

// Decodes a template file. Throws ProfileError naming `name` unless the bytes are a PNG (signature and
// header), within the limits as the header states them (checked before decoding), and decode with
// OpenCV to an 8-bit grey, BGR or BGRA image of that size.
[[nodiscard]] cv::Mat decode_template_png(std::string_view name, std::string_view bytes,
                                          const TemplateImageLimits& limits);

// Checks an image to be saved as a template (non-empty, 8-bit, 1, 3 or 4 channels, within the limits)
// and encodes it as PNG. Throws ProfileError naming `name`.
[[nodiscard]] std::string encode_template_png(std::string_view name, const cv::Mat& image,
                                              const TemplateImageLimits& limits);

} // namespace gemsight::profiles
