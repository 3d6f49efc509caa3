// Names stat-name crops by OCR: each crop's text is matched to the closest of the data set's stat
// names (a closed list) and only a clear winner counts; a group of crops of one stat then votes.
#pragma once

#include "game_data/static_game_data.hpp"
#include "recognition/ocr/text_reader.hpp"

#include <opencv2/core/mat.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::recognition::ocr {

// What one crop, or one text, reads as.
struct TextMatch {
    std::optional<std::string> stat_name; // the closest name, when it is close and clearly closest
    std::string text_read;                // what the reader gave (empty when it read nothing)
    double similarity =
        0.0; // of the text to the closest name: 1 - edits / longer length (a dot half an edit)
};

// A group's label.
struct StatLabel {
    std::optional<std::string> stat_name; // empty when the crops name no known stat clearly
    std::string text_read;                // the text most often read (of the winning crops if named)
    double confidence = 0.0;              // 0 to 1; 0 when unnamed
    int votes = 0;                        // crops that agree with the answer
    int crops = 0;                        // crops in the group
};

struct LabellingRules {
    // A text names a stat when its similarity to the closest name is at least this...
    double min_similarity = 0.5;
    // ...and beats the second closest name's by at least this much: a whole edit more for names of
    // up to ten characters, so a text halfway between two names (追击连: 追击 or 追击连锁?) names none.
    double min_margin = 0.1;
    // A group takes a name when that name has more than this many times the votes of any other name
    // and its confidence reaches min_confidence.
    double min_vote_ratio = 2.0;
    double min_confidence = 0.3;
};

class StatNameLabeller {
public:
    // `names` is the closed vocabulary (duplicates are ignored); the reader may be shared.
    StatNameLabeller(std::vector<std::string> names, std::shared_ptr<TextReader> reader,
                     LabellingRules rules = {});

    // The stat names of the data set, in its order.
    [[nodiscard]] static std::vector<std::string> stat_names(const game_data::StaticGameData& data);

    [[nodiscard]] const std::vector<std::string>& names() const { return names_; }
    [[nodiscard]] const LabellingRules& rules() const { return rules_; }

    // The closest name to a text, without reading anything.
    [[nodiscard]] TextMatch match_text(std::string_view text) const;
    // One crop, read and matched; no voting.
    [[nodiscard]] TextMatch label_crop(const cv::Mat& crop) const;
    // A group of crops believed to show one stat: each is read (identical crops once) and matched,
    // then they vote.
    [[nodiscard]] StatLabel label(const std::vector<cv::Mat>& crops) const;
    // The vote over already-matched crops.
    [[nodiscard]] StatLabel vote(const std::vector<TextMatch>& matches) const;

private:
    std::vector<std::string> names_;
    std::vector<std::u32string> normalised_names_;
    std::shared_ptr<TextReader> reader_;
    LabellingRules rules_;
};

} // namespace gemsight::recognition::ocr
