// Where the OCR model lies, and the process's one reader over it.
#include "recognition/ocr/text_reader_factory.hpp"

#include "config/paths.hpp"
#include "core/utf8_path.hpp"
#include "logging/logger.hpp"

#include <array>
#include <mutex>
#include <system_error>

namespace gemsight::recognition::ocr {

std::optional<std::filesystem::path> find_tessdata_dir(const std::filesystem::path& resource_dir) {
    const std::string model = std::string(OCR_LANGUAGE) + ".traineddata";
    // The shipped copy first (the Windows package carries one), then Debian's folders.
    const std::array<std::filesystem::path, 4> candidates{
        resource_dir / "tessdata",
        "/usr/share/tesseract-ocr/5/tessdata",
        "/usr/share/tesseract-ocr/4.00/tessdata",
        "/usr/share/tessdata",
    };
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (!candidate.empty() && std::filesystem::is_regular_file(candidate / model, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::shared_ptr<TextReader> prepare_text_reader() {
    static std::once_flag once;
    static std::shared_ptr<TextReader> instance;
    std::call_once(once, [] {
        const auto& log = logging::logger();
        if (!ocr_available()) {
            log.warning("[OCR] 此版本不含文字识别 (Tesseract)，不会给出属性名称的识别建议。");
            return;
        }
        const auto data_dir = find_tessdata_dir(config::get_resource_dir());
        if (!data_dir) {
            log.warning("[OCR] 找不到文字识别模型 {}.traineddata (资源目录的 tessdata 或系统的 Tesseract "
                        "数据目录)，不会给出属性名称的识别建议。",
                        OCR_LANGUAGE);
            return;
        }
        instance = make_text_reader(*data_dir);
    });
    return instance;
}

} // namespace gemsight::recognition::ocr
