// OCR hints for unmatched stat rows, remembered by crop.
#include "recognition/ocr/ocr_stat_name_hinter.hpp"

#include "recognition/ocr/crop_hash.hpp"
#include "recognition/ocr/text_reader_factory.hpp"

#include <map>
#include <utility>

namespace gemsight::recognition::ocr {

OcrStatNameHinter::OcrStatNameHinter(std::vector<std::string> names, ReaderSource reader_source,
                                     std::size_t capacity)
    : names_(std::move(names)), reader_source_(std::move(reader_source)), capacity_(capacity) {}

std::optional<core::StatNameHint> OcrStatNameHinter::hint(const cv::Mat& row_crop, int row) const {
    if (row_crop.empty()) {
        return std::nullopt;
    }
    const std::uint64_t key = crop_hash(row_crop);
    std::lock_guard lock(mutex_);
    if (!labeller_made_) {
        labeller_made_ = true;
        if (auto reader = reader_source_ ? reader_source_() : nullptr) {
            labeller_ = std::make_unique<const StatNameLabeller>(names_, std::move(reader));
        }
    }
    if (!labeller_) {
        return std::nullopt;
    }
    auto found = memory_.find(key);
    if (found == memory_.end()) {
        if (memory_.size() >= capacity_) {
            memory_.clear();
        }
        found = memory_.emplace(key, labeller_->label_crop(row_crop)).first;
        ++reads_;
    }
    const TextMatch& match = found->second;
    if (match.text_read.empty()) {
        return std::nullopt;
    }
    return core::StatNameHint{.row = row, .stat_name = match.stat_name, .text_read = match.text_read};
}

int OcrStatNameHinter::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::shared_ptr<const OcrStatNameHinter>
prepare_stat_name_hinter(const std::shared_ptr<const game_data::StaticGameData>& static_game_data) {
    // Keyed by the data object; the cache keeps that object alive so its address cannot be reused.
    static std::mutex mutex;
    static std::map<
        const game_data::StaticGameData*,
        std::pair<std::shared_ptr<const game_data::StaticGameData>, std::shared_ptr<const OcrStatNameHinter>>>
        instances;
    std::lock_guard lock(mutex);
    auto found = instances.find(static_game_data.get());
    if (found != instances.end()) {
        return found->second.second;
    }
    auto hinter = std::make_shared<const OcrStatNameHinter>(StatNameLabeller::stat_names(*static_game_data),
                                                            [] { return prepare_text_reader(); });
    instances.emplace(static_game_data.get(), std::pair{static_game_data, hinter});
    return hinter;
}

} // namespace gemsight::recognition::ocr
