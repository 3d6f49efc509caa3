// make_text_reader in a build with Tesseract.
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "recognition/ocr/tesseract_text_reader.hpp"
#include "recognition/ocr/text_reader_factory.hpp"

#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace gemsight::recognition::ocr {

namespace {

// Every reader made here is closed when the process exits, before Tesseract's own static caches are
// destroyed (they report a model still held as a leak): the handler is registered after the first
// model load made those caches, so it runs before their destructors.
std::mutex readers_mutex;
std::vector<std::weak_ptr<TesseractTextReader>> live_readers;

void close_live_readers() {
    std::lock_guard lock(readers_mutex);
    for (const auto& weak : live_readers) {
        if (const auto reader = weak.lock()) {
            reader->close();
        }
    }
    live_readers.clear();
}

void remember_reader(const std::shared_ptr<TesseractTextReader>& reader) {
    static std::once_flag handler;
    std::call_once(handler, [] { std::atexit(close_live_readers); });
    std::lock_guard lock(readers_mutex);
    live_readers.push_back(reader);
}

} // namespace

bool ocr_available() {
    return true;
}

std::shared_ptr<TextReader> make_text_reader(const std::filesystem::path& data_dir) {
    try {
        auto reader = std::make_shared<TesseractTextReader>(data_dir, OCR_LANGUAGE);
        remember_reader(reader);
        logging::logger().debug("[OCR] Loaded the {} model from {}", OCR_LANGUAGE, core::utf8_text(data_dir));
        return reader;
    } catch (const std::exception& e) {
        logging::logger().error("[OCR] 文字识别模型加载失败: {}", e.what());
        return nullptr;
    }
}

} // namespace gemsight::recognition::ocr
