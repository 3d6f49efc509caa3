// What text reading makes of a stat row that shows text no template matches: a hint for the player
// (the row's name looks like a known stat, so calibrating would teach it), never part of a reading,
// a verdict or a click.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

namespace gemsight::core {

struct StatNameHint {
    int row = 0;                          // the stat row, 0 at the top
    std::optional<std::string> stat_name; // the known stat the text is clearly closest to
    std::string text_read;                // the text as read

    friend bool operator==(const StatNameHint&, const StatNameHint&) = default;
};

// What the hint says, in English: "looks like 「灵巧提升」: calibrate on the Calibration page", or for
// text that names no known stat "unknown stat '潮汐共鸣' — the game may have been updated".
[[nodiscard]] inline std::string hint_text_en(const StatNameHint& hint) {
    if (hint.stat_name) {
        return "looks like 「" + *hint.stat_name + "」: calibrate on the Calibration page";
    }
    return "unknown stat '" + hint.text_read + "' — the game may have been updated";
}

// The same in Chinese.
[[nodiscard]] inline std::string hint_text_zh(const StatNameHint& hint) {
    if (hint.stat_name) {
        return "看起来像「" + *hint.stat_name + "」：请在“校准”页面校准";
    }
    return "读作「" + hint.text_read + "」，不是已知属性：游戏可能已更新";
}

// Reads one stat row's crop. Implementations are slow (an OCR), so callers ask only for rows that
// show text and match nothing, and implementations answer a crop seen before from memory.
class StatNameHinter {
public:
    virtual ~StatNameHinter() = default;
    // Nothing when no text could be read. `row` is copied into the answer.
    [[nodiscard]] virtual std::optional<StatNameHint> hint(const cv::Mat& row_crop, int row) const = 0;
};

} // namespace gemsight::core
