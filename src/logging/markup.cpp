// Colour markup rendering.
#include "logging/markup.hpp"

#include <cctype>
#include <utility>

namespace gemsight::logging {

namespace {

struct NamedTag {
    std::string_view name;
    std::string_view codes;
};

// Lower case sets the foreground, upper case the background.
constexpr NamedTag kNamedTags[] = {
    {"black", "30"},          {"red", "31"},          {"green", "32"},         {"yellow", "33"},
    {"blue", "34"},           {"magenta", "35"},      {"cyan", "36"},          {"white", "37"},
    {"BLACK", "40"},          {"RED", "41"},          {"GREEN", "42"},         {"YELLOW", "43"},
    {"BLUE", "44"},           {"MAGENTA", "45"},      {"CYAN", "46"},          {"WHITE", "47"},
    {"LIGHT-RED", "101"},     {"LIGHT-GREEN", "102"}, {"LIGHT-YELLOW", "103"}, {"LIGHT-BLUE", "104"},
    {"LIGHT-MAGENTA", "105"}, {"LIGHT-CYAN", "106"},  {"bold", "1"},           {"dim", "2"},
    {"italic", "3"},          {"underline", "4"},     {"normal", "22"},
};

std::string sgr(std::string_view codes) {
    std::string s = "\x1b[";
    s += codes;
    s += 'm';
    return s;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

// "#RRGGBB" → "38;2;R;G;B"; empty when malformed.
std::string truecolor_codes(std::string_view hex) {
    if (hex.size() != 7 || hex[0] != '#') {
        return {};
    }
    std::string codes = "38;2";
    for (std::size_t i = 1; i < 7; i += 2) {
        const int hi = hex_value(hex[i]);
        const int lo = hex_value(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            return {};
        }
        codes += ';';
        codes += std::to_string(hi * 16 + lo);
    }
    return codes;
}

} // namespace

std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '<') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

MarkupRenderer::MarkupRenderer(bool colors, std::string level_codes)
    : colors_(colors), level_sequence_(level_codes.empty() ? std::string() : sgr(level_codes)) {}

bool MarkupRenderer::sequence_for(std::string_view body, std::string& sequence) const {
    if (body == "level") {
        sequence = level_sequence_;
        return true;
    }
    if (body.starts_with("fg ")) {
        const std::string codes = truecolor_codes(body.substr(3));
        if (codes.empty()) {
            return false;
        }
        sequence = sgr(codes);
        return true;
    }
    for (const auto& tag : kNamedTags) {
        if (tag.name == body) {
            sequence = sgr(tag.codes);
            return true;
        }
    }
    return false;
}

void MarkupRenderer::open_tag(std::string sequence) {
    if (colors_) {
        out_ += sequence;
    }
    open_.push_back(std::move(sequence));
}

void MarkupRenderer::close_tag() {
    open_.pop_back();
    if (colors_) {
        out_ += "\x1b[0m";
        for (const auto& sequence : open_) {
            out_ += sequence;
        }
    }
}

void MarkupRenderer::markup(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '<') {
            out_ += '<';
            i += 2;
            continue;
        }
        if (c != '<') {
            out_ += c;
            ++i;
            continue;
        }
        const std::size_t end = text.find('>', i + 1);
        if (end == std::string_view::npos) {
            out_.append(text.substr(i));
            return;
        }
        const std::string_view body = text.substr(i + 1, end - i - 1);
        std::string sequence;
        if (body == "/" && open_.size() > floor_) {
            close_tag();
            i = end + 1;
        } else if (body != "/" && sequence_for(body, sequence)) {
            open_tag(std::move(sequence));
            i = end + 1;
        } else {
            // Not a tag: keep the "<" and look again from the next character, which may start a tag.
            out_ += '<';
            ++i;
        }
    }
}

void MarkupRenderer::nested_markup(std::string_view text) {
    const std::size_t outer_floor = floor_;
    floor_ = open_.size();
    markup(text);
    if (open_.size() > floor_) {
        open_.resize(floor_);
        if (colors_) {
            out_ += "\x1b[0m";
            for (const auto& sequence : open_) {
                out_ += sequence;
            }
        }
    }
    floor_ = outer_floor;
}

void MarkupRenderer::plain(std::string_view text) {
    out_.append(text);
}

std::string MarkupRenderer::finish() {
    if (!open_.empty()) {
        open_.clear();
        if (colors_) {
            out_ += "\x1b[0m";
        }
    }
    floor_ = 0;
    return std::exchange(out_, std::string());
}

std::string render_markup(std::string_view text, bool colors) {
    MarkupRenderer renderer(colors);
    renderer.markup(text);
    return renderer.finish();
}

} // namespace gemsight::logging
