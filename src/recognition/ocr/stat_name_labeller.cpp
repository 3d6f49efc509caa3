// Closest-name matching with a margin, and the vote over a group of crops.
#include "recognition/ocr/stat_name_labeller.hpp"

#include "recognition/ocr/crop_hash.hpp"
#include "recognition/ocr/text_distance.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

namespace gemsight::recognition::ocr {

StatNameLabeller::StatNameLabeller(std::vector<std::string> names, std::shared_ptr<TextReader> reader,
                                   LabellingRules rules)
    : reader_(std::move(reader)), rules_(rules) {
    for (auto& name : names) {
        if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
            continue;
        }
        normalised_names_.push_back(normalise_for_matching(name));
        names_.push_back(std::move(name));
    }
}

std::vector<std::string> StatNameLabeller::stat_names(const game_data::StaticGameData& data) {
    std::vector<std::string> names;
    for (const auto& stat : data.list_stats()) {
        names.push_back(stat.name);
    }
    return names;
}

TextMatch StatNameLabeller::match_text(std::string_view text) const {
    TextMatch match{.text_read = std::string(text)};
    const std::u32string normalised = normalise_for_matching(text);
    if (normalised.empty() || names_.empty()) {
        return match;
    }
    std::size_t best = 0;
    double best_similarity = -1.0;
    double second_similarity = -1.0;
    for (std::size_t index = 0; index < names_.size(); ++index) {
        const std::u32string& name = normalised_names_[index];
        const auto longer = static_cast<double>(std::max(normalised.size(), name.size()));
        const double similarity = 1.0 - name_edit_distance(normalised, name) / longer;
        if (similarity > best_similarity) {
            second_similarity = best_similarity;
            best_similarity = similarity;
            best = index;
        } else if (similarity > second_similarity) {
            second_similarity = similarity;
        }
    }
    match.similarity = best_similarity;
    // Similarities are ratios of small counts: a hair's tolerance keeps a margin met exactly from
    // failing on rounding.
    constexpr double tolerance = 1e-9;
    if (best_similarity >= rules_.min_similarity - tolerance &&
        best_similarity - std::max(second_similarity, 0.0) >= rules_.min_margin - tolerance) {
        match.stat_name = names_[best];
    }
    return match;
}

TextMatch StatNameLabeller::label_crop(const cv::Mat& crop) const {
    if (!reader_ || crop.empty()) {
        return {};
    }
    const std::optional<std::string> text = reader_->read_line(crop);
    return text ? match_text(*text) : TextMatch{};
}

StatLabel StatNameLabeller::label(const std::vector<cv::Mat>& crops) const {
    std::vector<TextMatch> matches;
    matches.reserve(crops.size());
    // Crops of one stat drawn the same way are identical: each distinct crop is read once.
    std::unordered_map<std::uint64_t, TextMatch> read;
    for (const cv::Mat& crop : crops) {
        const std::uint64_t key = crop_hash(crop);
        auto found = read.find(key);
        if (found == read.end()) {
            found = read.emplace(key, label_crop(crop)).first;
        }
        matches.push_back(found->second);
    }
    return vote(matches);
}

namespace {

// The most frequent non-empty text among the matches `take` accepts; ties go to the first seen.
template <typename Take>
std::pair<std::string, int> most_common_text(const std::vector<TextMatch>& matches, Take take) {
    std::vector<std::pair<std::string, int>> counts;
    for (const TextMatch& match : matches) {
        if (match.text_read.empty() || !take(match)) {
            continue;
        }
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&match](const auto& entry) { return entry.first == match.text_read; });
        if (found == counts.end()) {
            counts.emplace_back(match.text_read, 1);
        } else {
            ++found->second;
        }
    }
    std::pair<std::string, int> best{"", 0};
    for (auto& entry : counts) {
        if (entry.second > best.second) {
            best = std::move(entry);
        }
    }
    return best;
}

} // namespace

StatLabel StatNameLabeller::vote(const std::vector<TextMatch>& matches) const {
    StatLabel label{.crops = static_cast<int>(matches.size())};
    struct Tally {
        int votes = 0;
        double similarity_sum = 0.0;
    };
    std::map<std::string, Tally> tallies;
    for (const TextMatch& match : matches) {
        if (match.stat_name) {
            Tally& tally = tallies[*match.stat_name];
            ++tally.votes;
            tally.similarity_sum += match.similarity;
        }
    }
    const std::pair<const std::string, Tally>* winner = nullptr;
    int named_votes = 0;
    for (const auto& entry : tallies) {
        named_votes += entry.second.votes;
        if (!winner || entry.second.votes > winner->second.votes ||
            (entry.second.votes == winner->second.votes &&
             entry.second.similarity_sum > winner->second.similarity_sum)) {
            winner = &entry;
        }
    }
    if (winner && !matches.empty()) {
        const int dissent = named_votes - winner->second.votes;
        int runner_up = 0;
        for (const auto& entry : tallies) {
            if (&entry != winner) {
                runner_up = std::max(runner_up, entry.second.votes);
            }
        }
        // Every crop naming another stat costs a whole vote's worth; unread crops only dilute.
        const double confidence = std::clamp(
            (winner->second.similarity_sum - dissent) / static_cast<double>(matches.size()), 0.0, 1.0);
        if (winner->second.votes > rules_.min_vote_ratio * runner_up && confidence >= rules_.min_confidence) {
            label.stat_name = winner->first;
            label.confidence = confidence;
            label.votes = winner->second.votes;
            label.text_read = most_common_text(matches, [&](const TextMatch& match) {
                                  return match.stat_name == winner->first;
                              }).first;
            return label;
        }
    }
    auto [text, count] = most_common_text(matches, [](const TextMatch&) { return true; });
    label.text_read = std::move(text);
    label.votes = count;
    return label;
}

} // namespace gemsight::recognition::ocr
