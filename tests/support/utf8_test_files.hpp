// Test files whose names are UTF-8 text (the templates' Chinese names): images are encoded in memory
// and written through a UTF-8 path, because cv::imwrite takes a narrow string, which Windows reads in
// its code page.
#pragma once

#include "core/utf8_path.hpp"

#include <opencv2/core/mat.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::test_support {

using core::utf8_path;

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
