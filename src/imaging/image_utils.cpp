// Image helpers over OpenCV; the Base64 encoder is in base64.cpp.
#include "imaging/image_utils.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace gemsight::imaging {

namespace fs = std::filesystem;

namespace {

constexpr const char* LOAD_FAILED = "Failed to load image from the provided input.";

std::vector<std::uint8_t> read_file_bytes(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        throw fs::filesystem_error("Cannot read image file", path, ec);
    }
    if (fs::is_directory(status)) {
        throw fs::filesystem_error("Cannot read image file", path,
                                   std::make_error_code(std::errc::is_a_directory));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw fs::filesystem_error("Cannot read image file", path,
                                   std::error_code(errno, std::generic_category()));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw fs::filesystem_error("Cannot read image file", path,
                                   std::error_code(errno, std::generic_category()));
    }
    return bytes;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(), [](char expected, std::uint8_t byte) {
               return static_cast<std::uint8_t>(expected) == byte;
           });
}

// Screenshots and templates come as PNG, JPEG or BMP. Anything else is refused before it reaches a
// decoder: Debian's OpenCV also hands bytes to DICOM, GDAL, JPEG 2000 and other readers, and a
// 137-byte file aborts the process inside GDCM. Each of these signatures makes OpenCV pick exactly
// that format's reader; WebP is left out because a file that only looks like one falls through
// to the next reader that claims it, GDCM included.
bool has_supported_signature(std::span<const std::uint8_t> bytes) {
    using namespace std::string_view_literals;
    return starts_with(bytes, "\x89PNG\r\n\x1a\n"sv) || starts_with(bytes, "\xff\xd8\xff"sv) ||
           starts_with(bytes, "BM"sv);
}

} // namespace

cv::Mat load_image(std::span<const std::uint8_t> encoded, int flags) {
    if (!has_supported_signature(encoded)) {
        throw std::invalid_argument(LOAD_FAILED);
    }
    cv::Mat decoded;
    try {
        // imdecode only reads from the buffer; the cast is for its Mat wrapper.
        const cv::Mat buffer(1, static_cast<int>(encoded.size()), CV_8UC1,
                             const_cast<std::uint8_t*>(encoded.data()));
        decoded = cv::imdecode(buffer, flags);
    } catch (const cv::Exception&) {
        throw std::invalid_argument(LOAD_FAILED);
    }
    if (decoded.empty()) {
        throw std::invalid_argument(LOAD_FAILED);
    }
    return decoded;
}

cv::Mat load_image(const fs::path& path, int flags) {
    const std::vector<std::uint8_t> bytes = read_file_bytes(path);
    return load_image(std::span<const std::uint8_t>(bytes), flags);
}

cv::Mat load_image(const cv::Mat& image, int /*flags*/) {
    return image;
}

cv::Mat to_gray_image(const cv::Mat& image) {
    if (image.dims <= 2 && image.channels() == 1) {
        return image;
    }
    cv::Mat gray;
    if (image.dims == 2 && image.channels() == 3) {
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    } else if (image.dims == 2 && image.channels() == 4) {
        cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY);
    } else {
        throw std::invalid_argument("Unsupported image format for grayscale conversion.");
    }
    return gray;
}

bool save_image(const cv::Mat& image, const fs::path& path, const std::string& ext,
                const std::vector<int>& params) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    std::vector<std::uint8_t> encoded;
    const bool ok = cv::imencode(ext, image, encoded, params);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw fs::filesystem_error("Cannot write image file", path,
                                   std::error_code(errno, std::generic_category()));
    }
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    out.close();
    if (!out) {
        throw fs::filesystem_error("Cannot write image file", path,
                                   std::error_code(errno, std::generic_category()));
    }
    return ok;
}

std::string image_to_data_uri(const cv::Mat& image, std::string_view fmt, int quality) {
    std::string lowered(fmt);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const int clamped = std::clamp(quality, 0, 100);
    std::string ext;
    std::string mime;
    std::vector<int> params;
    if (lowered == "png") {
        ext = ".png";
        mime = "image/png";
    } else if (lowered == "webp") {
        ext = ".webp";
        mime = "image/webp";
        params = {cv::IMWRITE_WEBP_QUALITY, clamped};
    } else if (lowered == "jpg" || lowered == "jpeg") {
        ext = ".jpg";
        mime = "image/jpeg";
        params = {cv::IMWRITE_JPEG_QUALITY, clamped};
    } else {
        throw std::invalid_argument("Unsupported image format: " + std::string(fmt));
    }
    std::vector<std::uint8_t> encoded;
    bool ok = false;
    try {
        ok = cv::imencode(ext, image, encoded, params);
    } catch (const cv::Exception&) {
        ok = false;
    }
    if (!ok) {
        throw std::invalid_argument("Failed to encode image.");
    }
    return "data:" + mime + ";base64," + base64_encode(encoded);
}

core::Region make_region_from_center(core::Point center, int radius) {
    return {{center.x - radius, center.y - radius}, {center.x + radius + 1, center.y + radius + 1}};
}

bool region_out_of_bounds(const core::Region& region, int image_width, int image_height) {
    const bool inside = 0 <= region.x0() && region.x0() < region.x1() && region.x1() <= image_width &&
                        0 <= region.y0() && region.y0() < region.y1() && region.y1() <= image_height;
    return !inside;
}

cv::Mat& mask_region(cv::Mat& image, const core::Region& region, BgrColor color) {
    // cv::rectangle orders its corners, so an empty region would paint a strip next to it.
    if (region.empty()) {
        return image;
    }
    cv::rectangle(image, cv::Point(region.x0(), region.y0()), cv::Point(region.x1() - 1, region.y1() - 1),
                  cv::Scalar(color.b, color.g, color.r), cv::FILLED);
    return image;
}

} // namespace gemsight::imaging
