// Stat-name hints by OCR for rows no template matches: each distinct crop is read once, and the
// model is loaded only when the first such row turns up.
#pragma once

#include "core/stat_name_hint.hpp"
#include "game_data/static_game_data.hpp"
#include "recognition/ocr/stat_name_labeller.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gemsight::recognition::ocr {

// Thread-safe. A hinter whose reader source gives nothing gives no hints.
class OcrStatNameHinter final : public core::StatNameHinter {
public:
    using ReaderSource = std::function<std::shared_ptr<TextReader>()>;

    // `names`: the data set's stat names; `reader_source` is asked once, on the first hint.
    OcrStatNameHinter(std::vector<std::string> names, ReaderSource reader_source,
                      std::size_t capacity = DEFAULT_CAPACITY);

    [[nodiscard]] std::optional<core::StatNameHint> hint(const cv::Mat& row_crop, int row) const override;

    // Crops actually read so far; the others were answered from memory.
    [[nodiscard]] int reads() const;

    // Distinct crops remembered; past this the memory starts again (a scan meets few distinct rows).
    static constexpr std::size_t DEFAULT_CAPACITY = 1024;

private:
    std::vector<std::string> names_;
    ReaderSource reader_source_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    mutable bool labeller_made_ = false;
    mutable std::unique_ptr<const StatNameLabeller> labeller_; // null when there is no reader
    mutable std::unordered_map<std::uint64_t, TextMatch> memory_;
    mutable int reads_ = 0;
};

// The process's hinter over the process's text reader (prepare_text_reader), one per static-data
// object, like the attribute recognizer.
[[nodiscard]] std::shared_ptr<const OcrStatNameHinter>
prepare_stat_name_hinter(const std::shared_ptr<const game_data::StaticGameData>& static_game_data);

} // namespace gemsight::recognition::ocr
