// Test files whose names are UTF-8 text (the templates' Chinese names): the path is built from
// char8_t, and images are encoded in memory and written through that path, because a narrow string
// given to std::filesystem or cv::imwrite is read in the system's code page on Windows.
#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::test_support {

[[nodiscard]] inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline void write_png(const std::filesystem::path& path, const cv::Mat& image) {
    std::vector<unsigned char> encoded;
    if (!cv::imencode(".png", image, encoded)) {
        throw std::runtime_error("cannot encode " + path.generic_string());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.generic_string());
    }
}

} // namespace gemsight::test_support
