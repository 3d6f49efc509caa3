// UTF-8 decoding, the matching normalisation and the edit distance.
#include "recognition/ocr/text_distance.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace gemsight::recognition::ocr {

namespace {

constexpr char32_t REPLACEMENT = U'\uFFFD';

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

bool is_space(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
           c == U'\u3000' || c == U'\u00A0';
}

} // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80U) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0U) == 0xC0U) {
            length = 2;
            code = lead & 0x1FU;
        } else if ((lead & 0xF0U) == 0xE0U) {
            length = 3;
            code = lead & 0x0FU;
        } else if ((lead & 0xF8U) == 0xF0U) {
            length = 4;
            code = lead & 0x07U;
        }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = is_continuation(byte);
            code = (code << 6U) | (byte & 0x3FU);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6U)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3FU)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12U)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6U) & 0x3FU)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3FU)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18U)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12U) & 0x3FU)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6U) & 0x3FU)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3FU)));
        }
    }
    return out;
}

std::u32string normalise_for_matching(std::string_view text) {
    std::u32string out;
    for (char32_t c : decode_utf8(text)) {
        if (is_space(c)) {
            continue;
        }
        if (c >= U'\uFF01' && c <= U'\uFF5E') {
            c = c - U'\uFF01' + U'!';
        }
        switch (c) {
        case U'.':
        case U'\u30FB': // katakana middle dot
        case U'\uFF65': // half-width katakana middle dot
        case U'\u2022': // bullet
        case U'\u2027': // hyphenation point
        case U'\u2219': // bullet operator
        case U'\u22C5': // dot operator
        // A middle dot is small and high: readers also give it as a tick, a comma or a dash.
        case U'\'':
        case U'`':
        case U'\u00B4': // acute accent
        case U'\u2018': // left single quotation mark
        case U'\u2019': // right single quotation mark
        case U',':
        case U'\u3001': // ideographic comma
        case U'-':
        case U'\u2010': // hyphen
        case U'\u2013': // en dash
        case U'\u2014': // em dash
            c = U'\u00B7';
            break;
        default:
            break;
        }
        out.push_back(c);
    }
    return out;
}

int edit_distance(std::u32string_view a, std::u32string_view b) {
    std::vector<int> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

double name_edit_distance(std::u32string_view a, std::u32string_view b) {
    const auto gap = [](char32_t c) { return c == U'\u00B7' ? 0.5 : 1.0; };
    std::vector<double> row(b.size() + 1, 0.0);
    for (std::size_t j = 1; j <= b.size(); ++j) {
        row[j] = row[j - 1] + gap(b[j - 1]);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        double diagonal = row[0];
        row[0] += gap(a[i - 1]);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const double above = row[j];
            row[j] = std::min({above + gap(a[i - 1]), row[j - 1] + gap(b[j - 1]),
                               diagonal + (a[i - 1] == b[j - 1] ? 0.0 : 1.0)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace gemsight::recognition::ocr
