// Tesseract behind the TextReader seam: one model load, single-line page segmentation.
#include "recognition/ocr/tesseract_text_reader.hpp"

#include "core/utf8_path.hpp"
#include "recognition/ocr/line_image.hpp"
#include "recognition/ocr/text_distance.hpp"

#include <omp.h>
#include <tesseract/baseapi.h>

#include <memory>
#include <stdexcept>

namespace gemsight::recognition::ocr {

namespace {

// Tesseract separates CJK characters by spaces; a space between two non-ASCII characters is dropped,
// and the ends are trimmed.
std::string tidy_line(const char* raw) {
    const std::u32string text = decode_utf8(raw);
    const auto is_space = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; };
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (is_space(c)) {
            std::size_t next = i;
            while (next < text.size() && is_space(text[next])) {
                ++next;
            }
            const bool inner = !out.empty() && next < text.size();
            if (inner && !(out.back() >= 0x80 && text[next] >= 0x80)) {
                out.push_back(U' ');
            }
            i = next - 1;
            continue;
        }
        out.push_back(c);
    }
    return encode_utf8(out);
}

} // namespace

TesseractTextReader::TesseractTextReader(const std::filesystem::path& data_dir, const std::string& language)
    : api_(std::make_unique<tesseract::TessBaseAPI>()) {
    // Tesseract spreads each line over OpenMP threads that spin while they wait: for lines this short
    // that costs two to five times the time of one thread, more on a busy machine, and the readings
    // are the same. Nothing else here uses OpenMP (OpenCV runs on TBB), so its parallel regions are
    // turned off for the process.
    omp_set_max_active_levels(0);
    const std::string data_path = core::utf8_text(data_dir);
    if (api_->Init(data_path.c_str(), language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        throw std::runtime_error("Tesseract could not load the '" + language + "' model from " + data_path);
    }
    api_->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    // The line is made dark-on-light before it is read; a second, inverted pass only costs time.
    api_->SetVariable("tessedit_do_invert", "0");
}

TesseractTextReader::~TesseractTextReader() {
    close();
}

void TesseractTextReader::close() {
    std::lock_guard lock(mutex_);
    if (api_) {
        api_->End();
        api_.reset();
    }
}

std::optional<std::string> TesseractTextReader::read_line(const cv::Mat& bgr_crop) {
    const cv::Mat line = prepare_line_image(bgr_crop);
    if (line.empty()) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    if (!api_) {
        return std::nullopt;
    }
    api_->SetImage(line.data, line.cols, line.rows, 1, static_cast<int>(line.step));
    api_->SetSourceResolution(300);
    const std::unique_ptr<char[]> raw(api_->GetUTF8Text());
    api_->Clear();
    if (!raw) {
        return std::nullopt;
    }
    std::string text = tidy_line(raw.get());
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace gemsight::recognition::ocr
