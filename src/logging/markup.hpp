// Colour markup: "<green>text</>" tags turned into ECMA-48 SGR escape sequences, or dropped.
//
// A tag is a known word in angle brackets; "</>" closes the most recent open tag and re-applies the
// ones still open. Anything that is not a known tag (an unknown word, a "</>" with nothing open, a
// lone "<") stays as text, so rendering never fails. "\<" is a literal "<" (see escape_markup).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gemsight::logging {

// Makes plain text safe to splice into markup: every "<" becomes "\<".
[[nodiscard]] std::string escape_markup(std::string_view text);

// Builds one rendered text from markup and plain pieces that share one stack of open tags, so a
// format can open a tag, insert a plain value and close the tag later.
class MarkupRenderer {
public:
    // level_codes: the SGR codes that "<level>" stands for, e.g. "31;1"; empty means no colour.
    explicit MarkupRenderer(bool colors, std::string level_codes = {});

    // Markup whose tags may stay open for later pieces.
    void markup(std::string_view text);
    // Markup that is complete in itself: it cannot close tags opened before it, and tags it leaves
    // open are closed at its end.
    void nested_markup(std::string_view text);
    // Text taken as it stands.
    void plain(std::string_view text);

    // Closes whatever is still open and returns the result.
    [[nodiscard]] std::string finish();

private:
    void open_tag(std::string sequence);
    void close_tag();
    // Parses a tag body ("green", "fg #FF0000", "level"); false when it is not a known tag.
    bool sequence_for(std::string_view body, std::string& sequence) const;

    bool colors_;
    std::string level_sequence_;
    std::vector<std::string> open_; // SGR sequence of each open tag, outermost first
    std::size_t floor_ = 0;         // tags below this depth belong to an enclosing piece
    std::string out_;
};

// Renders a self-contained piece of markup: escape sequences when colours are on, tags dropped when off.
[[nodiscard]] std::string render_markup(std::string_view text, bool colors);

} // namespace gemsight::logging
