// A TextReader over Tesseract: the model loads once, each crop is read as a single line.
#pragma once

#include "recognition/ocr/text_reader.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tesseract {
class TessBaseAPI;
}

namespace gemsight::recognition::ocr {

// Thread-safe: one Tesseract instance, used by one caller at a time (reads are serialised).
class TesseractTextReader final : public TextReader {
public:
    // Loads `language` from data_dir; throws std::runtime_error naming the folder when it cannot.
    TesseractTextReader(const std::filesystem::path& data_dir, const std::string& language);
    ~TesseractTextReader() override;

    [[nodiscard]] std::optional<std::string> read_line(const cv::Mat& bgr_crop) override;

    // Releases the model now; later reads read nothing. Tesseract's own caches are torn down with the
    // process's static objects, and a model still held then is reported as a leak.
    void close();

private:
    std::mutex mutex_;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

} // namespace gemsight::recognition::ocr
