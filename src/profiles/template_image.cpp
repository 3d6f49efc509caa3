// PNG templates: the signature and IHDR are read by hand first, so a header claiming a huge image is
// refused before OpenCV reserves memory for it.
#include "profiles/template_image.hpp"

#include "profiles/profile_errors.hpp"
#include "profiles/profile_names.hpp"

#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <vector>

namespace gemsight::profiles {

namespace {

constexpr std::string_view PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);

std::uint32_t read_big_endian_u32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

[[noreturn]] void refuse(std::string_view name, std::string_view why) {
    throw ProfileError(fmt::format("template '{}' {}", printable_name(name), why));
}

void check_size(std::string_view name, long long width, long long height, const TemplateImageLimits& limits) {
    if (width < 1 || height < 1) {
        refuse(name, "is empty");
    }
    if (width > limits.max_width || height > limits.max_height) {
        refuse(name, fmt::format("is {}x{} px, larger than the {}x{} px a template may be", width, height,
                                 limits.max_width, limits.max_height));
    }
}

void check_pixels(std::string_view name, const cv::Mat& image) {
    if (image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3 && image.channels() != 4)) {
        refuse(name, "must be an 8-bit grey, colour or colour-with-alpha image");
    }
}

} // namespace

cv::Mat decode_template_png(std::string_view name, std::string_view bytes,
                            const TemplateImageLimits& limits) {
    if (bytes.size() > limits.max_file_bytes) {
        refuse(name, fmt::format("is {} bytes, more than {}", bytes.size(), limits.max_file_bytes));
    }
    // Signature, then the IHDR chunk: length 13, type, width, height.
    constexpr std::size_t header_end = 8 + 8 + 13;
    if (bytes.size() < header_end || bytes.substr(0, 8) != PNG_SIGNATURE) {
        refuse(name, "is not a PNG file");
    }
    if (read_big_endian_u32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
        refuse(name, "is not a PNG file (no image header)");
    }
    const auto width = read_big_endian_u32(bytes, 16);
    const auto height = read_big_endian_u32(bytes, 20);
    check_size(name, width, height, limits);
    const std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
    cv::Mat image;
    try {
        image = cv::imdecode(buffer, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception&) {
        image.release();
    }
    if (image.empty()) {
        refuse(name, "is a damaged PNG file");
    }
    if (image.cols != static_cast<int>(width) || image.rows != static_cast<int>(height)) {
        refuse(name, "is a damaged PNG file (its size changed while decoding)");
    }
    check_pixels(name, image);
    return image;
}

std::string encode_template_png(std::string_view name, const cv::Mat& image,
                                const TemplateImageLimits& limits) {
    if (image.empty()) {
        refuse(name, "is empty");
    }
    check_size(name, image.cols, image.rows, limits);
    check_pixels(name, image);
    std::vector<unsigned char> buffer;
    if (!cv::imencode(".png", image, buffer)) {
        refuse(name, "cannot be encoded as PNG");
    }
    return {buffer.begin(), buffer.end()};
}

} // namespace gemsight::profiles
