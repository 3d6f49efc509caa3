// make_text_reader in a build with Tesseract.
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "recognition/ocr/tesseract_text_reader.hpp"
#include "recognition/ocr/text_reader_factory.hpp"

#include <exception>

namespace gemsight::recognition::ocr {

bool ocr_available() {
    return true;
}

std::shared_ptr<TextReader> make_text_reader(const std::filesystem::path& data_dir) {
    try {
        auto reader = std::make_shared<TesseractTextReader>(data_dir, OCR_LANGUAGE);
        logging::logger().debug("[OCR] Loaded the {} model from {}", OCR_LANGUAGE, core::utf8_text(data_dir));
        return reader;
    } catch (const std::exception& e) {
        logging::logger().error("[OCR] 文字识别模型加载失败: {}", e.what());
        return nullptr;
    }
}

} // namespace gemsight::recognition::ocr
