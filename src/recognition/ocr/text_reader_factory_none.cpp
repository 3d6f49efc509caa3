// make_text_reader in a build without Tesseract: there is never a reader.
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "recognition/ocr/text_reader_factory.hpp"

namespace gemsight::recognition::ocr {

bool ocr_available() {
    return false;
}

std::shared_ptr<TextReader> make_text_reader(const std::filesystem::path& data_dir) {
    logging::logger().warning("[OCR] 此版本不含文字识别 (Tesseract)，无法读取 {}", core::utf8_text(data_dir));
    return nullptr;
}

} // namespace gemsight::recognition::ocr
