// Comparing short texts by characters: UTF-8 decoding, normalisation of what OCR confuses, and the
// edit distance.
#pragma once

#include <string>
#include <string_view>

namespace gemsight::recognition::ocr {

// Code points of a UTF-8 text; a malformed byte becomes U+FFFD.
[[nodiscard]] std::u32string decode_utf8(std::string_view text);
[[nodiscard]] std::string encode_utf8(std::u32string_view text);

// The text as matching sees it: whitespace removed, full-width ASCII folded to ASCII, and what a
// reader may give for a middle dot (., ・, •, ‧, ∙, ⋅, ticks, commas, dashes) all made "·".
[[nodiscard]] std::u32string normalise_for_matching(std::string_view text);

// Levenshtein distance over code points: insertions, deletions and substitutions cost one each.
[[nodiscard]] int edit_distance(std::u32string_view a, std::u32string_view b);

// The same, except that a middle dot ("·") missing or extra costs half: a reader often loses the small
// mark, and the names it separates are otherwise alike.
[[nodiscard]] double name_edit_distance(std::u32string_view a, std::u32string_view b);

} // namespace gemsight::recognition::ocr
