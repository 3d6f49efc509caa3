// The seam between recognition and an OCR engine: one line of text read off an image crop.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

namespace gemsight::recognition::ocr {

class TextReader {
public:
    TextReader() = default;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    virtual ~TextReader() = default;

    // The single line of text the crop (8-bit BGR or grey) shows, UTF-8, with surrounding whitespace
    // removed; nothing when no text could be read. Implementations may be slow (tens of milliseconds):
    // never call this for every cell of a scan.
    [[nodiscard]] virtual std::optional<std::string> read_line(const cv::Mat& bgr_crop) = 0;
};

} // namespace gemsight::recognition::ocr
